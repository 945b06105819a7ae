#pragma once

#include "Dialogs.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class SpinEdit;
class TEditHistory;
class TLevelDocument;
class TObjectCatalogue;
class TTileSet;
struct TLevelSettings;

// "Options": tile metrics, tile bitmap, catalogue file and the level's fixed size. It keeps no
// data of its own: FormShow reads the shared state, OK fills in a settings step (the level's
// settings as OK leaves them) and hands it to the history.
class TOptions : public QDialog
{
    Q_OBJECT
public:
    explicit TOptions(QWidget* parent = nullptr);

    // With a history, what OK changes of the level's settings is a step of it.
    void Bind(TTileSet& tiles, TLevelDocument& document, TEditHistory* history = nullptr);

    // The file dialogs; Open borrows the first two to find a missing tile bitmap or catalogue.
    FileDialogRequest& TileBitmapDialog() { return m_tileBitmapDialog; }
    FileDialogRequest& ObjectFileDialog() { return m_objectFileDialog; }
    FileDialogRequest& SaveObjectAsDialog() { return m_saveObjectAsDialog; }

    QGroupBox* tilesGroupBox = nullptr;
    SpinEdit* tileHeightEdit = nullptr;
    SpinEdit* tileWidthEdit = nullptr;
    SpinEdit* tilesPerRowEdit = nullptr;
    QLineEdit* tileBitmapEdit = nullptr;
    QPushButton* tileBitmapBrowseButton = nullptr;
    QGroupBox* objectsGroupBox = nullptr;
    QLineEdit* objectFileEdit = nullptr;
    QPushButton* objectFileBrowseButton = nullptr;
    QGroupBox* levelGroupBox = nullptr;
    QCheckBox* fixedHeightCheckBox = nullptr;
    SpinEdit* heightLimitEdit = nullptr;
    QCheckBox* fixedWidthCheckBox = nullptr;
    SpinEdit* widthLimitEdit = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QPushButton* helpButton = nullptr;

    void FormShow();
    void ItemBrowseButtonClick();
    void ObjBrowseButtonClick();
    void HeightCheckBoxClick();
    void WidthCheckBoxClick();
    // Validates, applies and closes. A file that cannot be read or written throws, with the
    // steps before it applied and the dialog left open; the application's error box shows it.
    void OkButtonClick();

protected:
    void showEvent(QShowEvent* event) override;
    // A change of the messages' language sets the captions anew.
    void changeEvent(QEvent* event) override;

private:
    // Step 5 of OK, filling in after: false when the user cancelled the save question.
    bool switchCatalogue(TLevelSettings& after);

    TTileSet* m_tiles = nullptr;
    TLevelDocument* m_document = nullptr;
    TEditHistory* m_history = nullptr;
    FileDialogRequest m_tileBitmapDialog;
    FileDialogRequest m_objectFileDialog;
    FileDialogRequest m_saveObjectAsDialog;
};

extern TOptions* Options;
