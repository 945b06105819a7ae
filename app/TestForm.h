#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TLevelDocument;

// "Test Level": starts the game on the level file; remembers the game's path in the settings.
class TTestLevelForm : public QDialog
{
    Q_OBJECT
public:
    // Reads "GameExe" from the settings file at iniPath (empty: the program's own).
    explicit TTestLevelForm(QWidget* parent = nullptr, const QString& iniPath = QString());
    // Writes "GameExe" back; a failed write is shown in the error box.
    ~TTestLevelForm() override;

    void Bind(const TLevelDocument& document);

    QLabel* exePathLabel = nullptr;
    QComboBox* exeEdit = nullptr;
    QLabel* paramsLabel = nullptr;
    QLineEdit* paramsEdit = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QPushButton* browseButton = nullptr;

    void FormShow();
    void BrowseButtonClick();
    void okbuttonClick();
    void FormDestroy();

    // The folder part of a path: up to and including its last "/", "\" or ":".
    static QString folderPart(const QString& path);

protected:
    void showEvent(QShowEvent* event) override;
    // A change of the messages' language sets the captions anew.
    void changeEvent(QEvent* event) override;

private:
    const TLevelDocument* m_document = nullptr;
    QString m_iniPath;
};

extern TTestLevelForm* TestLevelForm;
