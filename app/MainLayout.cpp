/*
 * Builds the main window's widgets and wires them up: the menu bar and its items, the vertical
 * Tools bar, the fixed-layout panel above the view, the file dialog requests, and the signal
 * connections. createMenu fills the Tools action group and then calls createToolBar, which puts
 * those same actions on the bar. connectHandlers uses the action and button pointers the other two
 * builders store in members, so it must run after both and after m_editor exists. A tool item is
 * linked to its editor mode only through the int kept in its action data: tickTool, toolItem and
 * the triggered handlers all find a tool that way.
 */
#include "Main.h"

#include "Hints.h"
#include "LevelFormat.h"
#include "MainPictures.h"
#include "Messages.h"
#include "PaintBox.h"
#include "SpeedButton.h"
#include "ToolRegistry.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The starting size of the area under the menu bar; createControls adds the menu bar's own height
// to the height.
constexpr int ClientWidth = 598;
constexpr int ClientHeight = 406;
constexpr int ObjectBoxItemHeight = 13;

// Fixed 13-pixel rows in the object box's list.
class FixedHeightDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The width still comes from the style, but every row is 13 pixels high whatever the font, so
    // the list's spacing does not follow the font.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), ObjectBoxItemHeight};
    }
};

// The captions and hints of the main window, translated in its context.
constexpr char Context[] = "TMainForm";

// The action is made with no text, and its caption is then set through setCaption in the TMainForm
// context. The default empty key sequence leaves the item with no shortcut. Window context lets
// the key fire once createMenu also adds the action to the window itself.
QAction* addItem(QMenu* menu, const char* name, const char* caption,
                 const QKeySequence& shortcut = {})
{
    auto* action = menu->addAction(QString());
    setCaption(action, Context, caption);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WindowShortcut);
    return action;
}

// The separator gets an object name like the items, so it can be found by that name.
QAction* addSeparator(QMenu* menu, const char* name)
{
    auto* separator = menu->addSeparator();
    separator->setObjectName(QString::fromLatin1(name));
    return separator;
}

// The new menu is owned by parent. When into is given it becomes a submenu there and bar is not
// used; otherwise it goes at the end of the menu bar, so the calls' order is the bar's order.
QMenu* addMenu(QWidget* parent, QMenuBar* bar, QMenu* into, const char* name, const char* caption)
{
    auto* menu = new QMenu(parent);
    setCaption(menu, Context, caption);
    menu->setObjectName(QString::fromLatin1(name));
    if (into)
        into->addMenu(menu);
    else
        bar->addMenu(menu);
    return menu;
}

// Makes a checkable item in the group and ticks it when asked. Whether only one item can be ticked
// is up to the group.
QAction* addRadio(QMenu* menu, QActionGroup* group, const char* name, const char* caption,
                  bool ticked)
{
    auto* action = addItem(menu, name, caption);
    action->setCheckable(true);
    action->setChecked(ticked);
    group->addAction(action);
    return action;
}

// Every button is a 25 by 25 square at the given point in its parent. Group 0 leaves the button
// outside any group and ignores down. Group 5 (vertical alignment) may have all its buttons up;
// group 6 (horizontal) may not.
SpeedButton* makeButton(QWidget* parent, const char* name, QPoint at, const char* hintText,
                        ToolbarPicture picture, int group = 0, bool down = false)
{
    auto* button = new SpeedButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(at.x(), at.y(), 25, 25);
    button->setGlyph(toolbarPicture(picture));
    setHintCaption(button, Context, hintText);
    setShowHint(button, true);
    if (group) {
        button->setGroupIndex(group);
        button->setAllowAllUp(group == 5);
        button->setDown(down);
    }
    return button;
}

// A sunken panel frame placed at a fixed rectangle in its parent, with no layout.
QFrame* makeFrame(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    frame->setGeometry(geometry);
    return frame;
}

// The range runs from 0 to maximum. For example, 251 on the item bar gives 252 positions.
QScrollBar* makeScrollBar(QWidget* parent, const char* name, Qt::Orientation orientation,
                          int maximum)
{
    auto* bar = new QScrollBar(orientation, parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setRange(0, maximum);
    // The layout's bars have no page size and move by one on a click beside the thumb.
    bar->setPageStep(1);
    bar->setSingleStep(1);
    return bar;
}

} // namespace

// Items are added in menu order, and each pointer is kept in a member for connectHandlers. The
// Recent menu is built after Test Level and before the exit separator, so it lands between them.
void TMainForm::createMenu()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));

    File = addMenu(this, bar, nullptr, "File", QT_TR_NOOP("&File"));
    FileNew = addItem(File, "FileNew", QT_TR_NOOP("&New"), QKeySequence(Qt::CTRL | Qt::Key_N));
    FileOpen =
        addItem(File, "FileOpen", QT_TR_NOOP("&Open..."), QKeySequence(Qt::CTRL | Qt::Key_O));
    FileSave = addItem(File, "FileSave", QT_TR_NOOP("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S));
    FileSaveAs = addItem(File, "FileSaveAs", QT_TR_NOOP("Save &As..."));
    catalogueSeparator = addSeparator(File, "N2");
    FileSaveObjectsAs = addItem(File, "FileSaveObjectsAs", QT_TR_NOOP("Save &Objects As..."));
    FileExportImage = addItem(File, "FileExportImage", QT_TR_NOOP("&Export as Image..."));
    FileExportLevel = addItem(File, "FileExportLevel", QT_TR_NOOP("Export &Level As..."));
    FileCompareWith = addItem(File, "FileCompareWith", QT_TR_NOOP("Compare &With..."));
    FileCloseComparison = addItem(File, "FileCloseComparison", QT_TR_NOOP("Close Co&mparison"));
    FileTestLevel =
        addItem(File, "FileTestLevel", QT_TR_NOOP("&Test Level..."), QKeySequence(Qt::Key_F9));
    createRecentMenu();
    exitSeparator = addSeparator(File, "N1");
    exitItem = addItem(File, "Exit1", QT_TR_NOOP("E&xit"));

    Edit = addMenu(this, bar, nullptr, "Edit", QT_TR_NOOP("&Edit"));
    // The edit history names the step in their captions once the editor exists.
    EditUndo = addItem(Edit, "EditUndo", QT_TR_NOOP("&Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    EditRedo = addItem(Edit, "EditRedo", QT_TR_NOOP("&Redo"));
    EditRedo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    undoSeparator = addSeparator(Edit, "undoSeparator");
    EditCut = addItem(Edit, "EditCut", QT_TR_NOOP("Cu&t"), QKeySequence(Qt::CTRL | Qt::Key_X));
    EditCopy = addItem(Edit, "EditCopy", QT_TR_NOOP("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C));
    EditPaste =
        addItem(Edit, "EditPaste", QT_TR_NOOP("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V));
    EditEraseSelection = addItem(Edit, "EditEraseSelection", QT_TR_NOOP("Er&ase Selection"),
                                 QKeySequence(Qt::Key_Backspace));
    EditSelectNone = addItem(Edit, "EditSelectNone", QT_TR_NOOP("Select &None"),
                             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
    EditReplaceTiles = addItem(Edit, "EditReplaceTiles", QT_TR_NOOP("Replac&e Tiles..."),
                               QKeySequence(Qt::CTRL | Qt::Key_H));
    EditReplaceObjects = addItem(Edit, "EditReplaceObjects", QT_TR_NOOP("Replace O&bjects..."));
    clipboardSeparator = addSeparator(Edit, "clipboardSeparator");
    verticalAlignMenu =
        addMenu(this, bar, Edit, "VerticalAlignObjects1", QT_TR_NOOP("&Vertical Align Objects"));
    VerticalAlignGroup = new QActionGroup(this);
    VerticalAlignGroup->setExclusive(true);
    VNone = addRadio(verticalAlignMenu, VerticalAlignGroup, "VNone", QT_TR_NOOP("&None"), true);
    VTop = addRadio(verticalAlignMenu, VerticalAlignGroup, "VTop", QT_TR_NOOP("On &Top"), false);
    VBottom =
        addRadio(verticalAlignMenu, VerticalAlignGroup, "VBottom", QT_TR_NOOP("On &Bottom"), false);
    horizontalAlignMenu =
        addMenu(this, bar, Edit, "HorisontalAlignObject1", QT_TR_NOOP("&Horizontal Align Object"));
    HorizontalAlignGroup = new QActionGroup(this);
    HorizontalAlignGroup->setExclusive(true);
    HNone = addRadio(horizontalAlignMenu, HorizontalAlignGroup, "HNone", QT_TR_NOOP("&None"), true);
    HLeft =
        addRadio(horizontalAlignMenu, HorizontalAlignGroup, "HLeft", QT_TR_NOOP("On &Left"), false);
    HRight = addRadio(horizontalAlignMenu, HorizontalAlignGroup, "HRight", QT_TR_NOOP("On &Right"),
                      false);
    EditAddObject = addItem(Edit, "EditAddObject", QT_TR_NOOP("&Add Object..."),
                            QKeySequence(Qt::CTRL | Qt::Key_A));
    EditDeleteObject = addItem(Edit, "EditDeleteObject", QT_TR_NOOP("&Delete Object"),
                               QKeySequence(Qt::Key_Delete));
    EditOptions = addItem(Edit, "EditOptions", QT_TR_NOOP("&Options..."));
    preferencesSeparator = addSeparator(Edit, "preferencesSeparator");
    EditPreferences = addItem(Edit, "EditPreferences", QT_TR_NOOP("Pre&ferences..."));

    // The registry's tools with a caption, in its order; Tiled's tool keys choose them.
    Tools = addMenu(this, bar, nullptr, "Tools", QT_TR_NOOP("&Tools"));
    ToolGroup = new QActionGroup(this);
    // A registry entry with no caption gets no item. The caption is set a second time in the TTool
    // context. The key and icon are set only when the traits give them. The mode is kept in the
    // action data for toolItem, tickTool and the triggered handlers.
    for (const TToolEntry& tool : RegisteredTools()) {
        const TToolTraits& traits = tool.traits;
        if (!traits.caption)
            continue;
        QAction* item = addRadio(Tools, ToolGroup, traits.name, traits.caption, false);
        setCaption(item, "TTool", traits.caption);
        if (traits.key)
            item->setShortcut(QKeySequence(traits.key));
        if (traits.icon)
            item->setIcon(QIcon(QString::fromLatin1(traits.icon)));
        item->setData(int(traits.mode));
    }
    // toolItem gives null for a mode with no captioned entry, so any of these six members can be
    // null.
    ToolBrush = toolItem(emPutTile);
    ToolRectangleFill = toolItem(emRectangleFill);
    ToolFloodFill = toolItem(emFloodFill);
    ToolEyedropper = toolItem(emEyedropper);
    ToolRectangleSelect = toolItem(emRectangleSelect);
    ToolMoveObjects = toolItem(emMoveObjects);

    View = addMenu(this, bar, nullptr, "View", QT_TR_NOOP("&View"));
    // Objects start shown and the grid starts hidden. The two buttons created later toggle these
    // same items.
    ViewLevelObject = addItem(View, "ViewLevelObject", QT_TR_NOOP("Level Objects"));
    ViewLevelObject->setCheckable(true);
    ViewLevelObject->setChecked(true);
    ViewGrid =
        addItem(View, "ViewGrid", QT_TR_NOOP("Grid Lines"), QKeySequence(Qt::CTRL | Qt::Key_G));
    ViewGrid->setCheckable(true);
    zoomSeparator = addSeparator(View, "zoomSeparator");
    // Tiled's keys: Ctrl++ (and Ctrl+=, the same key without Shift), Ctrl+-, Ctrl+0.
    ViewZoomIn = addItem(View, "ViewZoomIn", QT_TR_NOOP("Zoom &In"));
    ViewZoomIn->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    ViewZoomOut = addItem(View, "ViewZoomOut", QT_TR_NOOP("Zoom &Out"),
                          QKeySequence(Qt::CTRL | Qt::Key_Minus));
    ViewNormalSize = addItem(View, "ViewNormalSize", QT_TR_NOOP("&Normal Size"),
                             QKeySequence(Qt::CTRL | Qt::Key_0));
    ViewZoomToLevel = addItem(View, "ViewZoomToLevel", QT_TR_NOOP("Zoom to &Level"));
    overviewSeparator = addSeparator(View, "overviewSeparator");
    ViewOverview = addItem(View, "ViewOverview", QT_TR_NOOP("Over&view"));
    ViewOverview->setCheckable(true);
    // The Panels submenu starts with no items; only its caption and name are set here.
    m_panelsMenu = View->addMenu(QString());
    setCaption(m_panelsMenu, Context, QT_TR_NOOP("&Panels"));
    m_panelsMenu->setObjectName(QStringLiteral("ViewPanels"));

    // Called only once the Tools loop has filled ToolGroup, because the bar takes its actions from
    // that group.
    createToolBar();

    helpMenu = addMenu(this, bar, nullptr, "Help1", QT_TR_NOOP("&Help"));
    helpContents =
        addItem(helpMenu, "Contents1", QT_TR_NOOP("&Contents"), QKeySequence(Qt::Key_F1));
    helpIndex = addItem(helpMenu, "Index1", QT_TR_NOOP("&Index"));
    helpSearch = addItem(helpMenu, "SearchforHelpOn1", QT_TR_NOOP("&Search"));
    helpAbout = addItem(helpMenu, "About1", QT_TR_NOOP("&About..."));

    // The shortcuts act anywhere in the window, whichever control has the focus.
    for (QMenu* menu : {File, Edit, verticalAlignMenu, horizontalAlignMenu, Tools, View, helpMenu})
        for (QAction* action : menu->actions())
            if (!action->isSeparator() && !action->menu())
                addAction(action);
}

// Builds the vertical tool bar from the Tools group's actions.
void TMainForm::createToolBar()
{
    // The Tools items themselves: a button chooses the tool as the item and its key do. The
    // bar is the Tools panel's content (MainPanels.cpp). Its buttons take no focus, so that a
    // click on one leaves the keys with the view.
    toolBar = new QToolBar;
    setCaption(toolBar, Context, QT_TR_NOOP("Tools"));
    toolBar->setObjectName(QStringLiteral("ToolBar"));
    toolBar->setOrientation(Qt::Vertical);
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    toolBar->setFocusPolicy(Qt::NoFocus);
    // The bar shares the menu's actions, so its buttons' checked state and enabled state are the
    // items'.
    toolBar->addActions(ToolGroup->actions());
    // widgetForAction gives the button made for each action. A missing one is skipped.
    for (QAction* item : ToolGroup->actions())
        if (QWidget* button = toolBar->widgetForAction(item))
            button->setFocusPolicy(Qt::NoFocus);
}

// Ticks the item whose stored mode equals mode and unticks every other one. A mode with no item
// leaves every item unticked.
void TMainForm::tickTool(int mode)
{
    for (QAction* item : ToolGroup->actions())
        item->setChecked(item->data().toInt() == mode);
}

// Searches the group in order and returns the first item whose data equals mode, or null when none
// does.
QAction* TMainForm::toolItem(int mode) const
{
    for (QAction* item : ToolGroup->actions())
        if (item->data().toInt() == mode)
            return item;
    return nullptr;
}

// The client area is one column: the panel, a bevel line, the view row, the bottom scroll bar and
// the status bar. Only the view row has a stretch factor, so resizing the window grows or shrinks
// only the view and its right scroll bar.
void TMainForm::createControls()
{
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(client);
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    Panel = new QFrame(client);
    Panel->setObjectName(QStringLiteral("Panel"));
    Panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // The panel is 81 pixels high and its children are placed by fixed coordinates, so their
    // rectangles must stay inside it.
    Panel->setFixedHeight(81);
    column->addWidget(Panel);

    fileButtonFrame = makeFrame(Panel, "CoolBar1", QRect(9, 9, 144, 40));
    // The four file buttons sit 32 pixels apart, at x 8, 40, 72 and 104, in the 144-pixel-wide
    // frame.
    newButton = makeButton(fileButtonFrame, "SpeedButton1", {8, 8}, QT_TR_NOOP("New (Ctrl+N)"),
                           ToolbarPicture::BlankPage);
    openButton = makeButton(fileButtonFrame, "SpeedButton2", {40, 8},
                            QT_TR_NOOP("Open Level (Ctrl+O)"), ToolbarPicture::PageWithLines);
    saveButton = makeButton(fileButtonFrame, "SpeedButton3", {72, 8},
                            QT_TR_NOOP("Save Level (Ctrl+S)"), ToolbarPicture::SaveToDiskette);
    testLevelButton = makeButton(fileButtonFrame, "SpeedButton4", {104, 8},
                                 QT_TR_NOOP("Test Level (F9)"), ToolbarPicture::Go);

    ObjectBox = new QComboBox(Panel);
    ObjectBox->setObjectName(QStringLiteral("ObjectBox"));
    ObjectBox->setEditable(false);
    ObjectBox->setGeometry(8, 56, 145, 19);
    // The delegate is given the combo box as parent, which then owns it.
    ObjectBox->setItemDelegate(new FixedHeightDelegate(ObjectBox));
    setHintCaption(ObjectBox, Context, QT_TR_NOOP("Object Box | Select Object Box"));
    setShowHint(ObjectBox, true);

    ItemBox = new ::PaintBox(Panel);
    ItemBox->setObjectName(QStringLiteral("ItemBox"));
    ItemBox->setGeometry(168, 8, 240, 48);
    setHintCaption(ItemBox, Context, QT_TR_NOOP("Select tile | Click here for select tile"));
    setShowHint(ItemBox, true);

    // A horizontal bar of 252 positions under the tile box, with the same 240-pixel width.
    ItemScrollBar = makeScrollBar(Panel, "ItemScrollBar", Qt::Horizontal, 251);
    ItemScrollBar->setGeometry(168, 56, 240, 17);
    setHintCaption(ItemScrollBar, Context, QT_TR_NOOP("Items | Items Scroll Bar"));
    setShowHint(ItemScrollBar, true);

    AddObjectSpeedButton = makeButton(Panel, "AddObjectSpeedButton", {424, 16},
                                      QT_TR_NOOP("Add/Edit Object (Ctrl+A)"), ToolbarPicture::Add);
    DeleteObjectButton = makeButton(Panel, "DeleteObjectButton", {424, 48},
                                    QT_TR_NOOP("Delete Object (Del)"), ToolbarPicture::Del);

    // The alignment buttons form two rows. Vertical alignment, group 5, is on top and horizontal
    // alignment, group 6, is below. Each row starts with its None button down.
    alignButtonFrame = makeFrame(Panel, "CoolBar2", QRect(456, 8, 137, 65));
    alignVerticalNoneButton =
        makeButton(alignButtonFrame, "SpeedButton6", {8, 8}, QT_TR_NOOP("Vertical Align None"),
                   ToolbarPicture::AlignMiddle, 5, true);
    alignTopButton = makeButton(alignButtonFrame, "SpeedButton9", {32, 8},
                                QT_TR_NOOP("Vertical Align to Top"), ToolbarPicture::AlignTop, 5);
    alignBottomButton =
        makeButton(alignButtonFrame, "SpeedButton7", {56, 8},
                   QT_TR_NOOP("Vertical Align to Bottom"), ToolbarPicture::AlignBottom, 5);
    // The Show buttons are in no group. connectHandlers makes them trigger the View menu's items.
    showObjectsButton = makeButton(alignButtonFrame, "SpeedButton8", {96, 8},
                                   QT_TR_NOOP("Show Objects"), ToolbarPicture::SmilingFace);
    alignHorizontalNoneButton =
        makeButton(alignButtonFrame, "SpeedButton5", {8, 32}, QT_TR_NOOP("Horizontal Align None"),
                   ToolbarPicture::AlignMiddle, 6, true);
    alignLeftButton =
        makeButton(alignButtonFrame, "SpeedButton10", {32, 32},
                   QT_TR_NOOP("Horizontal Align to Left"), ToolbarPicture::AlignLeft, 6);
    alignRightButton =
        makeButton(alignButtonFrame, "SpeedButton11", {56, 32},
                   QT_TR_NOOP("Horizontal Align to Right"), ToolbarPicture::AlignRight, 6);
    showGridButton = makeButton(alignButtonFrame, "SpeedButton12", {96, 32},
                                QT_TR_NOOP("Show Grid"), ToolbarPicture::BlueGrid);

    panelBevel = new QFrame(client);
    panelBevel->setObjectName(QStringLiteral("Bevel1"));
    panelBevel->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    panelBevel->setFixedHeight(2);
    column->addWidget(panelBevel);

    auto* viewRow = new QHBoxLayout;
    viewRow->setContentsMargins(0, 0, 0, 0);
    viewRow->setSpacing(0);
    // Only the view expands both ways, so the extra space in the row goes to it rather than to the
    // 13-pixel-wide scroll bar.
    PaintBox = new ::PaintBox(client);
    PaintBox->setObjectName(QStringLiteral("PaintBox"));
    PaintBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setShowHint(PaintBox, true);
    viewRow->addWidget(PaintBox);
    // Both view scroll bars run from 0 to 1023, one position at a time.
    RightScrollBar = makeScrollBar(client, "RightScrollBar", Qt::Vertical, 1023);
    RightScrollBar->setFixedWidth(13);
    viewRow->addWidget(RightScrollBar);
    column->addLayout(viewRow, 1);

    BottomScrollBar = makeScrollBar(client, "BottomScrollBar", Qt::Horizontal, 1023);
    BottomScrollBar->setFixedHeight(15);
    column->addWidget(BottomScrollBar);

    StatusBar = new QStatusBar(client);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setFixedHeight(19);
    column->addWidget(StatusBar);

    // The layout's size is that of the area under the menu bar; the frame comes on top.
    client->setMinimumSize(0, 0);
    // A 406-pixel client height plus a 22-pixel menu bar, for example, gives a window 428 pixels
    // high and 598 wide.
    resize(ClientWidth, ClientHeight + menuBar()->sizeHint().height());
}

// Fills in the request for every file dialog the window uses. A filter string is caption and
// pattern pairs, all joined by the bar character.
void TMainForm::createFileDialogs()
{
    const QString levelFilter = QStringLiteral("Level Files(*.lev)|*.lev");
    // "Tiled map (*.tmx)|*.tmx": the dialogs' filters pair a caption with its patterns.
    const auto dialogFilter = [](const TLevelFormat& format) {
        QStringList patterns;
        for (const QString& extension : format.extensions())
            patterns.append(QStringLiteral("*.") + extension);
        return format.fileFilter() + QLatin1Char('|') + patterns.join(QLatin1Char(';'));
    };
    // Open reads every registered format as well; each has a filter of its own after the level
    // file's.
    QStringList openFilters{levelFilter};
    for (const TLevelFormat* format : LevelFormats())
        if (format->canRead())
            openFilters.append(dialogFilter(*format));
    // Open has no title here; FileOpenClick sets "Open Level" on each use. Its default extension
    // is the level file's.
    m_openDialog = {FileDialogKind::Open, QString(), openFilters.join(QLatin1Char('|')),
                    QStringLiteral("lev"), QString()};
    // Save lists only level files, because saving always writes a level file.
    m_saveDialog = {FileDialogKind::Save, QString(), levelFilter, QStringLiteral("lev"), QString()};
    m_saveObjectAsDialog = {FileDialogKind::Save, QString(),
                            QStringLiteral("Ordelin Object Files(*.lbj)|*.lbj"),
                            QStringLiteral("lbj"), QString()};
    // This title is set once here, because the image export uses the request without setting a
    // title of its own.
    m_exportImageDialog = {FileDialogKind::Save, QStringLiteral("Export as Image"),
                           QStringLiteral("PNG Images(*.png)|*.png"), QStringLiteral("png"),
                           QString()};
    // The list holds only formats that can write. If none can, the filter is empty.
    QStringList exportFilters;
    for (const TLevelFormat* format : LevelFormats())
        if (format->canWrite())
            exportFilters.append(dialogFilter(*format));
    // No default extension: the dialog would add it whatever filter is chosen, and the extension
    // is what chooses the format.
    m_exportLevelDialog = {FileDialogKind::Save, QStringLiteral("Export Level As"),
                           exportFilters.join(QLatin1Char('|')), QString(), QString()};
}

// Needs the actions from createMenu, the buttons from createControls, and m_editor to exist.
void TMainForm::connectHandlers()
{
    connect(FileNew, &QAction::triggered, this, &TMainForm::FileNewClick);
    connect(FileOpen, &QAction::triggered, this, &TMainForm::FileOpenClick);
    connect(FileSave, &QAction::triggered, this, &TMainForm::FileSaveClick);
    connect(FileSaveAs, &QAction::triggered, this, &TMainForm::FileSaveAsClick);
    connect(FileSaveObjectsAs, &QAction::triggered, this, &TMainForm::FileSaveObjectsAsClick);
    connect(FileExportImage, &QAction::triggered, this, &TMainForm::FileExportImageClick);
    connect(FileExportLevel, &QAction::triggered, this, &TMainForm::FileExportLevelClick);
    connect(FileCompareWith, &QAction::triggered, this, &TMainForm::FileCompareWithClick);
    connect(FileCloseComparison, &QAction::triggered, this, &TMainForm::FileCloseComparisonClick);
    connect(FileTestLevel, &QAction::triggered, this, &TMainForm::FileTestLevelClick);
    connect(exitItem, &QAction::triggered, this, &TMainForm::FileExitClick);

    // The view, the palette, the object box, the View and alignment items: the editor's own.
    m_editor->connectControls();
    connect(EditAddObject, &QAction::triggered, this, &TMainForm::AddObjectSpeedButtonClick);
    connect(EditDeleteObject, &QAction::triggered, this, &TMainForm::EditDeleteObjectClick);
    connect(EditOptions, &QAction::triggered, this, &TMainForm::EditOptionsClick);
    connect(EditReplaceTiles, &QAction::triggered, this, &TMainForm::EditReplaceTilesClick);
    connect(EditReplaceObjects, &QAction::triggered, this, &TMainForm::EditReplaceObjectsClick);
    connect(EditPreferences, &QAction::triggered, this, &TMainForm::EditPreferencesClick);

    // A tool item, from the menu, its key or the tool bar, chooses its tool; the ticks show the
    // tool in use when the menu opens.
    for (QAction* item : ToolGroup->actions())
        connect(item, &QAction::triggered, this,
                [this, item] { m_editor->tools().chooseTool(TEditMode(item->data().toInt())); });
    connect(Tools, &QMenu::aboutToShow, this, [this] { tickTool(m_editor->state().Mode); });
    // Keeps the ticks right when the editor changes tool by some other path, not only when the
    // menu opens.
    m_editor->tools().onToolChanged = [this](int mode) { tickTool(mode); };

    // The View items' ticks mirror the editor's settings, which their handlers invert; the
    // buttons trigger the items.
    connect(ViewZoomIn, &QAction::triggered, m_editor.get(), &TLevelEditor::zoomIn);
    connect(ViewZoomOut, &QAction::triggered, m_editor.get(), &TLevelEditor::zoomOut);
    connect(ViewNormalSize, &QAction::triggered, m_editor.get(), &TLevelEditor::zoomNormal);
    connect(ViewZoomToLevel, &QAction::triggered, m_editor.get(), &TLevelEditor::zoomToLevel);
    connect(ViewOverview, &QAction::triggered, this, &TMainForm::ViewOverviewClick);
    // The status line tells a new zoom until the next hint.
    connect(m_editor.get(), &TLevelEditor::zoomChanged, this,
            [this](TZoom zoom) { StatusBar->showMessage(TLevelEditor::zoomText(zoom)); });
    // The history takes over Undo and Redo, and the selection commands take over the five
    // clipboard and selection items.
    m_editor->history().bindUndoAction(EditUndo);
    m_editor->history().bindRedoAction(EditRedo);
    m_editor->selectionCommands().bindActions(EditCut, EditCopy, EditPaste, EditEraseSelection,
                                              EditSelectNone);

    connect(helpContents, &QAction::triggered, this, &TMainForm::HelpContentsClick);
    connect(helpIndex, &QAction::triggered, this, &TMainForm::HelpIndexClick);
    connect(helpSearch, &QAction::triggered, this, &TMainForm::HelpSearchClick);
    connect(helpAbout, &QAction::triggered, this, &TMainForm::HelpAboutClick);

    // The panel's file buttons have their own click handlers, separate from the menu items'
    // handlers.
    connect(newButton, &SpeedButton::clicked, this, &TMainForm::NewButtonClick);
    connect(openButton, &SpeedButton::clicked, this, &TMainForm::OpenButtonClick);
    connect(saveButton, &SpeedButton::clicked, this, &TMainForm::SaveButtonClick);
    connect(testLevelButton, &SpeedButton::clicked, this, &TMainForm::TestLevelButtonClick);
    connect(AddObjectSpeedButton, &SpeedButton::clicked, this,
            &TMainForm::AddObjectSpeedButtonClick);
    connect(DeleteObjectButton, &SpeedButton::clicked, this, &TMainForm::DeleteObjectButtonClick);
    connect(alignVerticalNoneButton, &SpeedButton::clicked, this, &TMainForm::VNoneClick);
    connect(alignTopButton, &SpeedButton::clicked, this, &TMainForm::VTopClick);
    connect(alignBottomButton, &SpeedButton::clicked, this, &TMainForm::VBottomClick);
    connect(alignHorizontalNoneButton, &SpeedButton::clicked, this, &TMainForm::HNoneClick);
    connect(alignLeftButton, &SpeedButton::clicked, this, &TMainForm::HLeftClick);
    connect(alignRightButton, &SpeedButton::clicked, this, &TMainForm::HRightClick);
    // Triggering a checkable item toggles its tick and runs its handler, so each button acts just
    // as the View item does.
    connect(showObjectsButton, &SpeedButton::clicked, ViewLevelObject, &QAction::trigger);
    connect(showGridButton, &SpeedButton::clicked, ViewGrid, &QAction::trigger);
}
