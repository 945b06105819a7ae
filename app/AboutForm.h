#pragma once

#include <QDialog>
#include <QImage>
#include <array>

class QFrame;
class QLabel;
class QPushButton;

// "About Ordelin": the program's name, its picture and the credit lines.
class TAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TAbout(QWidget* parent = nullptr);

    // The 68 x 66 skull on black that the dialog shows, drawn for a screen of the given scale
    // (an image of that many pixels per point).
    static QImage skullPicture(qreal ratio = 1);

    QFrame* bevelFrame = nullptr;
    QLabel* pictureLabel = nullptr;
    QLabel* titleLabel = nullptr;
    QLabel* taglineLabel = nullptr;
    std::array<QLabel*, 3> creditLabels = {};
    QPushButton* okButton = nullptr;

protected:
    // A change of the messages' language sets the captions anew.
    void changeEvent(QEvent* event) override;
};

extern TAbout* About;
