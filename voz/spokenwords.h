#pragma once

#include "catalogo/consulta/lookup.h"

#include <QDate>
#include <QString>

// What the terminal says, in Brazilian Portuguese words: numbers, prices,
// weights, days, and a description written for a 20-column display
// ("REFRIG COLA 2L PET" is said "refrigerante cola dois litros pet").

enum class Gender { Masculine, Feminine };

// 0 to 999 999 999 999: "mil duzentos e trinta e quatro", "duas" (feminine).
QString numberInWords(qint64 number, Gender gender = Gender::Masculine);
// "nove reais e noventa centavos", "um real", "cinquenta centavos", "mil reais",
// "um milhão de reais".
QString priceInWords(qint64 cents);
// "quinhentos gramas", "um quilo e duzentos e cinquenta gramas", "dois quilos".
QString weightInWords(qint64 grams);
// "trinta e um de dezembro", "primeiro de maio".
QString dayInWords(const QDate &day);
// The units and numbers of a display's description as words, its usual
// abbreviations written out, the rest as written (in lower case).
QString descriptionInWords(const QString &description);

// The whole answer to a finished code, as the terminal says it: the
// description (`spoken`, where the catalogue has a spoken form of it), the
// price, an offer and its usual price, the price per unit, the prices on a
// condition, a weight label's weight; or what went wrong.
QString answerInWords(const Lookup &answer, const QString &cardName = {});
