#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <optional>

// One of the view's zoom steps: 1/16, 1/8, 1/4, 1/2, 1, 2, 4 or 8 view pixels per level pixel.
// Level pixel p shows at view pixel floor(p × zoom), counted from level pixel 0, so a cell, an
// object and a grid line fall on the same view pixels wherever a drawing starts.
class TZoom
{
public:
    static constexpr int MinExponent = -4; // 1/16
    static constexpr int MaxExponent = 3;  // 8

    constexpr TZoom() = default; // 1
    // 2 to the power exponent, brought into the steps' range.
    static constexpr TZoom fromExponent(int exponent)
    {
        TZoom zoom;
        zoom.m_exponent = exponent < MinExponent   ? MinExponent
                          : exponent > MaxExponent ? MaxExponent
                                                   : exponent;
        return zoom;
    }
    // A step written as a fraction or a decimal ("1/4", "0.25", "2", "8/1"); nothing for any
    // other text or value.
    static std::optional<TZoom> parse(QStringView text);
    // "1/16" ... "1/2", "1", "2" ... "8".
    QString text() const;
    // The steps' list, as parse() takes them: "1/16, 1/8, ..., 8".
    static QString stepsText();

    constexpr int exponent() const { return m_exponent; }
    double value() const;
    // View pixels per level pixel from 1 up; 1 below.
    constexpr int factor() const { return m_exponent > 0 ? 1 << m_exponent : 1; }
    // Level pixels per view pixel below 1; 1 from 1 up.
    constexpr int divisor() const { return m_exponent < 0 ? 1 << -m_exponent : 1; }

    constexpr bool canZoomIn() const { return m_exponent < MaxExponent; }
    constexpr bool canZoomOut() const { return m_exponent > MinExponent; }
    // The next step in or out; the last one stays.
    constexpr TZoom zoomedIn() const { return fromExponent(m_exponent + 1); }
    constexpr TZoom zoomedOut() const { return fromExponent(m_exponent - 1); }

    // The view pixel that shows level pixel p: floor(p × zoom).
    constexpr qint64 toView(qint64 level) const
    {
        return m_exponent >= 0 ? level * factor() : floorDiv(level, divisor());
    }
    // The first level pixel that view pixel v shows: floor(v / zoom).
    constexpr qint64 toLevel(qint64 view) const
    {
        return m_exponent >= 0 ? floorDiv(view, factor()) : view * divisor();
    }

    friend constexpr bool operator==(TZoom, TZoom) = default;

private:
    static constexpr qint64 floorDiv(qint64 a, qint64 b)
    {
        return a >= 0 ? a / b : -((-a + b - 1) / b);
    }

    int m_exponent = 0;
};
