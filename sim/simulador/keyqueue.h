#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include <deque>

// The keys pressed on a terminal and not yet polled, oldest first.
class KeyQueue
{
public:
    static constexpr int Capacity = 64;

    // False when the keys are refused, all of them: they do not all fit, or one
    // is 0 ("no key").
    bool push(QByteArrayView codes)
    {
        if (codes.contains('\0') || size() + codes.size() > Capacity)
            return false;
        m_keys.insert(m_keys.end(), codes.begin(), codes.end());
        return true;
    }

    bool push(quint8 code)
    {
        const char key = static_cast<char>(code);
        return push(QByteArrayView(&key, 1));
    }

    // The oldest key, or 0 when none is waiting.
    quint8 pop()
    {
        if (m_keys.empty())
            return 0;
        const quint8 code = m_keys.front();
        m_keys.pop_front();
        return code;
    }

    int size() const { return static_cast<int>(m_keys.size()); }

private:
    std::deque<quint8> m_keys;
};
