#pragma once

#include <QToolButton>

// A tool bar button with a picture and, when it belongs to a group (group index > 0), a down
// state shared with the other buttons of its group that have the same parent: pressing one puts
// it down and lets the others up. With allowAllUp a click on the down button lets it up;
// without, a group always keeps one button down. Every click emits clicked(), also the one
// that lets a button up. A double click acts as two clicks.
class SpeedButton : public QToolButton
{
    Q_OBJECT
public:
    explicit SpeedButton(QWidget* parent = nullptr);

    int groupIndex() const { return m_groupIndex; }
    void setGroupIndex(int index) { m_groupIndex = index; }
    bool allowAllUp() const { return m_allowAllUp; }
    void setAllowAllUp(bool allow) { m_allowAllUp = allow; }
    bool isDown() const { return m_down; }
    void setDown(bool down); // lets the other buttons of the group up when true

    // The picture; the colour of its bottom-left pixel is drawn transparent. On a dark button
    // face its dark pixels are drawn as light as they were dark, in their own hue, so that
    // black lines and letters stay readable.
    void setGlyph(const QImage& glyph);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void handleClick();
    void showGlyph();

    int m_groupIndex = 0;
    bool m_allowAllUp = false;
    bool m_down = false;
    bool m_pressed = false; // the left button went down here and is still held
    bool m_pressedInside = false;
    QImage m_glyph; // transparent where the picture is
    bool m_glyphLightened = false;
};
