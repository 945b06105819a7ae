#pragma once

#include "Dialogs.h"
#include "IniFile.h"
#include "LevelDocument.h"
#include "LevelEditor.h"
#include "LevelFile.h"
#include "MapEdge.h"
#include "ObjectCatalogue.h"
#include "Preferences.h"
#include "PreferencesKeys.h"
#include "RecentLevels.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class PaintBox;
class TLevelFormat;
class TOverview;
class QDockWidget;
class TPanels;
class TChangesPanel;
class TReplaceObjectsDialog;
class TReplaceTilesDialog;
class QAction;
class QActionGroup;
class QComboBox;
class QFrame;
class QMenu;
class QScrollBar;
class QStatusBar;
class QToolBar;
class QWidget;
class SpeedButton;
class TStatusParts;

// The editor's one non-modal window: menu, tool panel, level view, status line. It owns the
// level and the catalogue for the whole run; the editing surface hangs on its controls.
class TMainForm : public QMainWindow
{
    Q_OBJECT
public:
    // The window placement is read from and written to the settings file at iniPath.
    explicit TMainForm(const QString& iniPath = IniFile::applicationIniPath(),
                       QWidget* parent = nullptr);
    ~TMainForm() override;

    TLevelDocument& level() { return m_level; }
    const TObjectCatalogue& catalogue() const { return m_level.catalogue(); }
    // The editing surface: tile set, scratch object image, grid image, editor state, handlers.
    TLevelEditor& editor() { return *m_editor; }
    const QString& iniPath() const { return m_iniPath; }

    // The window's own hint: the editing tools' status text, shown over controls without one.
    QString Hint() const;
    void setHint(const QString& text);

    // Stands for posting the platform's paint message: FormPaint runs once the loop is idle.
    // Qt repaints the controls on their own, so nothing else runs FormPaint.
    void postPaint();

    // File dialogs of the main window; the file commands set their titles and names.
    FileDialogRequest& OpenDialog() { return m_openDialog; }
    FileDialogRequest& SaveDialog() { return m_saveDialog; }
    FileDialogRequest& SaveObjectAsDialog() { return m_saveObjectAsDialog; }
    FileDialogRequest& ExportImageDialog() { return m_exportImageDialog; }
    FileDialogRequest& ExportLevelDialog() { return m_exportLevelDialog; }

    // Controls, by their layout names.
    QFrame* Panel = nullptr;
    QFrame* fileButtonFrame = nullptr;
    QFrame* alignButtonFrame = nullptr;
    QComboBox* ObjectBox = nullptr;
    ::PaintBox* ItemBox = nullptr;
    QScrollBar* ItemScrollBar = nullptr;
    QFrame* panelBevel = nullptr;
    QStatusBar* StatusBar = nullptr;
    QScrollBar* BottomScrollBar = nullptr;
    QScrollBar* RightScrollBar = nullptr;
    ::PaintBox* PaintBox = nullptr;

    SpeedButton* newButton = nullptr;
    SpeedButton* openButton = nullptr;
    SpeedButton* saveButton = nullptr;
    SpeedButton* testLevelButton = nullptr;
    SpeedButton* AddObjectSpeedButton = nullptr;
    SpeedButton* DeleteObjectButton = nullptr;
    SpeedButton* alignHorizontalNoneButton = nullptr;
    SpeedButton* alignVerticalNoneButton = nullptr;
    SpeedButton* alignBottomButton = nullptr;
    SpeedButton* showObjectsButton = nullptr;
    SpeedButton* alignTopButton = nullptr;
    SpeedButton* alignLeftButton = nullptr;
    SpeedButton* alignRightButton = nullptr;
    SpeedButton* showGridButton = nullptr;

    // Menu.
    QMenu* File = nullptr;
    QAction* FileNew = nullptr;
    QAction* FileOpen = nullptr;
    QAction* FileSave = nullptr;
    QAction* FileSaveAs = nullptr;
    QAction* catalogueSeparator = nullptr;
    QAction* FileSaveObjectsAs = nullptr;
    QAction* FileExportImage = nullptr;
    QAction* FileExportLevel = nullptr;
    QAction* FileCompareWith = nullptr;
    QAction* FileCloseComparison = nullptr;
    QAction* FileTestLevel = nullptr;
    QMenu* RecentLevels = nullptr;
    QAction* exitSeparator = nullptr;
    QAction* exitItem = nullptr;
    QMenu* Edit = nullptr;
    QAction* EditUndo = nullptr;
    QAction* EditRedo = nullptr;
    QAction* undoSeparator = nullptr;
    QAction* EditCut = nullptr;
    QAction* EditCopy = nullptr;
    QAction* EditPaste = nullptr;
    QAction* EditEraseSelection = nullptr;
    QAction* EditSelectNone = nullptr;
    QAction* EditReplaceTiles = nullptr;
    QAction* EditReplaceObjects = nullptr;
    QAction* clipboardSeparator = nullptr;
    QMenu* verticalAlignMenu = nullptr;
    QAction* VNone = nullptr;
    QAction* VTop = nullptr;
    QAction* VBottom = nullptr;
    QMenu* horizontalAlignMenu = nullptr;
    QAction* HNone = nullptr;
    QAction* HLeft = nullptr;
    QAction* HRight = nullptr;
    QAction* EditAddObject = nullptr;
    QAction* EditDeleteObject = nullptr;
    QAction* EditOptions = nullptr;
    QAction* preferencesSeparator = nullptr;
    QAction* EditPreferences = nullptr;
    QMenu* Tools = nullptr;
    QAction* ToolBrush = nullptr;
    QAction* ToolRectangleFill = nullptr;
    QAction* ToolFloodFill = nullptr;
    QAction* ToolEyedropper = nullptr;
    QAction* ToolRectangleSelect = nullptr;
    QAction* ToolMoveObjects = nullptr;
    QActionGroup* ToolGroup = nullptr; // the ticked item shows the tool in use
    // The Tools item of the mode's tool; nullptr when the menu lists none.
    QAction* toolItem(int mode) const;
    QMenu* View = nullptr;
    QAction* ViewLevelObject = nullptr;
    QAction* ViewGrid = nullptr;
    QAction* zoomSeparator = nullptr;
    QAction* ViewZoomIn = nullptr;
    QAction* ViewZoomOut = nullptr;
    QAction* ViewNormalSize = nullptr;
    QAction* ViewZoomToLevel = nullptr;
    QAction* overviewSeparator = nullptr;
    QAction* ViewOverview = nullptr; // ticked while the Overview window shows
    // The Tools panel's bar: the Tools items with their icons, the tool in use checked.
    QToolBar* toolBar = nullptr;
    QMenu* helpMenu = nullptr;
    QAction* helpContents = nullptr;
    QAction* helpIndex = nullptr;
    QAction* helpSearch = nullptr;
    QAction* helpAbout = nullptr;
    QActionGroup* VerticalAlignGroup = nullptr;   // radio group 5
    QActionGroup* HorizontalAlignGroup = nullptr; // radio group 6

    // Handlers, by the names the layout binds.
    void FormCreate();
    bool FormCloseQuery();
    void FormClose();
    void FormDestroy();
    void FormPaint();
    void FormResize();
    void DisplayHint();

    void FileNewClick();
    void FileOpenClick();
    void FileSaveClick();
    void FileSaveAsClick();
    void FileSaveObjectsAsClick();
    // MainExport.cpp: File › Export as Image.
    void FileExportImageClick();
    // File › Export Level As: a copy of the level in any format that can write; the level keeps
    // its name and its Modified flag.
    void FileExportLevelClick();
    // MainCompare.cpp: File › Compare With, File › Close Comparison (the Changes panel).
    void FileCompareWithClick();
    void FileCloseComparisonClick();
    void FileTestLevelClick();
    void FileExitClick();
    // Open with this file chosen, for the command line, a drop and the recent list: New's
    // questions, then the level as the Open dialog's choice.
    void openLevelFile(const QString& fileName);
    // The levels last opened or saved, newest first, that File › Recent Levels offers.
    const QStringList& recentLevels() const;

    // Set by New when the user kept the level: Cancel at a question, a cancelled Save As, or a
    // save that failed. Open reads it right after running New.
    bool NewCancelled = false;
    // The level save that Save and Save As share: the level file, then a modified catalogue.
    void SaveLevelFile();

    void VNoneClick();
    void VTopClick();
    void VBottomClick();
    void HNoneClick();
    void HLeftClick();
    void HRightClick();
    void AddObjectSpeedButtonClick();
    void DeleteObjectButtonClick();
    // Edit > Delete Object (Del): the delete tool, or in the move tool the selected objects.
    void EditDeleteObjectClick();
    void EditOptionsClick();
    // MainReplace.cpp: Edit › Replace Tiles and Replace Objects, dialogs that stay open beside
    // the window.
    void EditReplaceTilesClick();
    void EditReplaceObjectsClick();
    TReplaceTilesDialog* replaceTilesDialog() const { return m_replaceTiles; }
    TReplaceObjectsDialog* replaceObjectsDialog() const { return m_replaceObjects; }
    // PreferencesMain.cpp: Edit › Preferences; what OK chose is in force at once and written to
    // the settings file.
    void EditPreferencesClick();
    const TPreferences& preferences() const { return m_preferences; }
    TShortcutTable& shortcuts() { return *m_shortcuts; }
    // The status bar's right part: unsaved mark, zoom, the name of a file just saved.
    TStatusParts& statusParts() { return *m_statusParts; }

    // View > Level Objects and Grid Lines, as the items the editor binds do.
    void ViewLevelObjectClick();
    void ViewGridClick();
    // MainView.cpp: View > Overview shows or hides the Map panel, floating beside this window
    // on its first showing.
    void ViewOverviewClick();
    TOverview* overview() const { return m_overview; }
    QDockWidget* mapPanel() const { return m_map; }
    TChangesPanel* changesPanel() const { return m_changes; }
    // MainPanels.cpp: the dock panels of View > Panels.
    TPanels& panels() { return *m_panels; }

    void HelpContentsClick();
    void HelpIndexClick();
    void HelpSearchClick();
    void HelpAboutClick();

    void NewButtonClick();
    void OpenButtonClick();
    void SaveButtonClick();
    void TestLevelButtonClick();

Q_SIGNALS:
    // A save or New: the level and catalogue may no longer differ from their files.
    void savedOrCleared();
    // A level or catalogue file was written by a save.
    void fileSaved(const QString& fileName);

protected:
    void closeEvent(QCloseEvent* event) override;
    // MainOpen.cpp: a level file dropped on the window is opened.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // No menu of the window's bars and panels: they show and hide from View > Panels alone.
    QMenu* createPopupMenu() override { return nullptr; }
    // MainMessages.cpp: a change of the messages' language sets the texts anew.
    void changeEvent(QEvent* event) override;

private:
    // MainMessages.cpp: the menus', actions' and buttons' captions and hints in the messages in
    // force, and the hints that the editor built from them.
    void retranslate();
    // MainLayout.cpp
    void createMenu();
    void createToolBar();
    // The ticks of the Tools items (and so of the tool bar) follow the tool in use.
    void tickTool(int mode);
    void createControls();
    void connectHandlers();
    void createFileDialogs();
    void createEditor();

    void readPlacement();
    void writePlacement();

    // MainView.cpp
    void createOverview();
    void showOverview();
    void readOverviewPlacement(const IniFile& ini);
    void writeOverviewPlacement(IniFile& ini);

    // MainPanels.cpp
    void createPanels();
    // An older settings file's shown tool bar shows the Tools panel, until [Panels] tells of it.
    void readOlderToolBar(const IniFile& ini);

    // PreferencesMain.cpp
    // The commands' built-in keys taken, then [Preferences] and [Shortcuts] put in force.
    void createPreferences();
    void applyPreferences(const TPreferences& preferences, const QList<TKeys>& keys);
    // The size [Preferences] kept, when the window is to start with it.
    void readWindowSize(const IniFile& ini);
    void writeWindowSize(IniFile& ini);

    // MainOpen.cpp
    void createRecentMenu();
    void refreshRecentMenu();
    // Puts a level just opened or saved at the top of the recent list.
    void rememberLevel(const QString& fileName);
    void openRecentLevel(const QString& fileName);

    // MainFile.cpp
    // Open's steps after the file has been chosen.
    void readChosenLevel(const QString& fileName);
    // Reads the level through its format; a file that makes no level leaves the level as New
    // left it.
    TTileMetrics readLevelThrough(const TLevelFormat& format, const QString& fileName);
    // Save and Save As; false when the user cancelled the Save As dialog.
    bool saveLevel();
    bool saveLevelAs();
    // The catalogue save of New and the close question, with the "objects.lbj" fallback.
    void saveCatalogueBeforeDiscard();

    QString m_iniPath;
    TLevelDocument m_level;
    std::unique_ptr<TLevelEditor> m_editor;
    std::unique_ptr<TRecentLevels> m_recent;
    FileDialogRequest m_openDialog;
    FileDialogRequest m_saveDialog;
    FileDialogRequest m_saveObjectAsDialog;
    FileDialogRequest m_exportImageDialog;
    FileDialogRequest m_exportLevelDialog;
    TOverview* m_overview = nullptr;
    QDockWidget* m_map = nullptr; // the Map panel holding m_overview
    TChangesPanel* m_changes = nullptr;
    QDockWidget* m_changesDock = nullptr;
    // The cells the Map shows: the extent a save would store now.
    TStoredExtent m_mapExtent;
    // The floating Map's place on the screen, once it was shown or read from [Overview].
    std::optional<QPoint> m_overviewPlace;
    bool m_overviewAtStart = false; // shown when the window first shows
    bool m_overviewStored = false;  // the settings file has [Overview]
    bool m_mapPlaced = false;       // shown before, or placed by [Panels]
    QMenu* m_panelsMenu = nullptr;  // View > Panels
    TPanels* m_panels = nullptr;
    std::unique_ptr<TShortcutTable> m_shortcuts;
    TPreferences m_preferences;
    TStatusParts* m_statusParts = nullptr;
    TReplaceTilesDialog* m_replaceTiles = nullptr;
    TReplaceObjectsDialog* m_replaceObjects = nullptr;
};

extern TMainForm* MainForm;
