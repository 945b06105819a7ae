#pragma once

#include "Tool.h"

#include <QRect>
#include <QString>

// Put-object mode: an outline of the chosen description's size follows the (snapped) pointer,
// and a click places an object there.
class TPutObjectTool : public TTool
{
public:
    using TTool::TTool;
    static constexpr TToolTraits traits{.mode = emPutObject, .cursor = Qt::PointingHandCursor};

    QPoint track(QPoint view) override;
    void moved() override;
    void click() override;
    QString statusText() const override;
    void addOverlay(TOverlay& overlay) const override;
    void leave() override { m_outline = QRect(); }

    // Applies the alignment settings to the state's PreviewX and PreviewY.
    static void snapPreview(TSurfaceContext& context);

private:
    QRect m_outline; // level pixels
};

// Delete mode: the object under the pointer, the one drawn on top, is outlined, and a click
// deletes it.
class TDeleteObjectTool : public TTool
{
public:
    using TTool::TTool;
    static constexpr TToolTraits traits{.mode = emDeleteObject, .cursor = Qt::PointingHandCursor};

    void moved() override;
    void click() override;
    QString statusText() const override { return m_text; }
    void addOverlay(TOverlay& overlay) const override;
    void leave() override { m_outline = QRect(); }

private:
    QString m_text;
    QRect m_outline; // level pixels
};
