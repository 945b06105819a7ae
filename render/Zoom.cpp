/*
 * Turns zoom steps to and from text. parse accepts a fraction or a plain decimal and keeps it only
 * if it equals one of the power-of-two steps. text and stepsText write the steps back in the
 * fraction-or-integer form that parse takes.
 */
#include "Zoom.h"

#include <QStringList>
#include <cmath>

std::optional<TZoom> TZoom::parse(QStringView text)
{
    // Only plain digits: no sign, exponent or spaces.
    const auto plain = [](QStringView part, bool point) {
        bool any = false;
        for (QChar c : part) {
            if (!c.isDigit() && (!point || c != u'.'))
                return false;
            any |= c.isDigit();
        }
        return any;
    };
    if (const qsizetype slash = text.indexOf(u'/'); slash >= 0) {
        const QStringView numeratorText = text.left(slash);
        const QStringView denominatorText = text.mid(slash + 1);
        // Nine digits at most keeps each part below 10^9, so the shifts of up to 4 bits in the
        // loop below stay well inside qint64.
        if (!plain(numeratorText, false) || !plain(denominatorText, false) ||
            numeratorText.size() > 9 || denominatorText.size() > 9)
            return std::nullopt;
        const qint64 numerator = numeratorText.toLongLong();
        const qint64 denominator = denominatorText.toLongLong();
        // For "8/1" the loop stops at e = 3, where 8 == 1 << 3. For "1/4" it stops at e = -2,
        // where 1 << 2 == 4. A zero numerator matches no step.
        for (int e = MinExponent; e <= MaxExponent; ++e)
            if (numerator > 0 &&
                (e >= 0 ? numerator == denominator << e : numerator << -e == denominator))
                return fromExponent(e);
        return std::nullopt;
    }
    bool ok = plain(text, true);
    const double value = ok ? text.toDouble(&ok) : 0;
    // An exact comparison works because each step is a power of two that the decimal text, such as
    // "0.0625", gives exactly.
    for (int e = MinExponent; ok && e <= MaxExponent; ++e)
        if (value == std::ldexp(1.0, e))
            return fromExponent(e);
    return std::nullopt;
}

double TZoom::value() const
{
    return std::ldexp(1.0, m_exponent);
}

QString TZoom::text() const
{
    return m_exponent >= 0 ? QString::number(factor()) : QStringLiteral("1/%1").arg(divisor());
}

QString TZoom::stepsText()
{
    QStringList steps;
    for (int e = MinExponent; e <= MaxExponent; ++e)
        steps.append(fromExponent(e).text());
    return steps.join(QStringLiteral(", "));
}
