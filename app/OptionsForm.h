#pragma once

#include <QDialog>

// "Options": tile metrics, tile bitmap, catalogue file and the level's fixed size.
class TOptions : public QDialog
{
    Q_OBJECT
public:
    explicit TOptions(QWidget* parent = nullptr);
};

extern TOptions* Options;
