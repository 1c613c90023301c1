#pragma once

#include <QtGlobal>

#include <deque>

// The keys pressed on a terminal and not yet polled, oldest first.
class KeyQueue
{
public:
    static constexpr int Capacity = 64;

    // False when the key is refused: the queue is full, or the code is 0 ("no key").
    bool push(quint8 code)
    {
        if (code == 0 || size() >= Capacity)
            return false;
        m_keys.push_back(code);
        return true;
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
