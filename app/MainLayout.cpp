#include "Main.h"

#include "Hints.h"
#include "MainPictures.h"
#include "PaintBox.h"
#include "SpeedButton.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

constexpr int ClientWidth = 598;
constexpr int ClientHeight = 406;
constexpr int ObjectBoxItemHeight = 13;

// Fixed 13-pixel rows in the object box's list.
class FixedHeightDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), ObjectBoxItemHeight};
    }
};

QAction* addItem(QMenu* menu, const char* name, const QString& caption,
                 const QKeySequence& shortcut = {})
{
    auto* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WindowShortcut);
    return action;
}

QAction* addSeparator(QMenu* menu, const char* name)
{
    auto* separator = menu->addSeparator();
    separator->setObjectName(QString::fromLatin1(name));
    return separator;
}

QMenu* addMenu(QWidget* parent, QMenuBar* bar, QMenu* into, const char* name,
               const QString& caption)
{
    auto* menu = new QMenu(caption, parent);
    menu->setObjectName(QString::fromLatin1(name));
    if (into)
        into->addMenu(menu);
    else
        bar->addMenu(menu);
    return menu;
}

QAction* addRadio(QMenu* menu, QActionGroup* group, const char* name, const QString& caption,
                  bool ticked)
{
    auto* action = addItem(menu, name, caption);
    action->setCheckable(true);
    action->setChecked(ticked);
    group->addAction(action);
    return action;
}

SpeedButton* makeButton(QWidget* parent, const char* name, QPoint at, const QString& hintText,
                        ToolbarPicture picture, int group = 0, bool down = false)
{
    auto* button = new SpeedButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(at.x(), at.y(), 25, 25);
    button->setGlyph(toolbarPicture(picture));
    setHint(button, hintText);
    setShowHint(button, true);
    if (group) {
        button->setGroupIndex(group);
        button->setAllowAllUp(group == 5);
        button->setDown(down);
    }
    return button;
}

QFrame* makeFrame(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    frame->setGeometry(geometry);
    return frame;
}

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

void TMainForm::createMenu()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));

    File = addMenu(this, bar, nullptr, "File", QStringLiteral("&File"));
    FileNew = addItem(File, "FileNew", QStringLiteral("&New"), QKeySequence(Qt::CTRL | Qt::Key_N));
    FileOpen =
        addItem(File, "FileOpen", QStringLiteral("&Open..."), QKeySequence(Qt::CTRL | Qt::Key_O));
    FileSave =
        addItem(File, "FileSave", QStringLiteral("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S));
    FileSaveAs = addItem(File, "FileSaveAs", QStringLiteral("Save &As..."));
    N2 = addSeparator(File, "N2");
    FileSaveObjectsAs = addItem(File, "FileSaveObjectsAs", QStringLiteral("Save &Objects As..."));
    FileTestLevel =
        addItem(File, "FileTestLevel", QStringLiteral("&Test Level..."), QKeySequence(Qt::Key_F9));
    createRecentMenu();
    N1 = addSeparator(File, "N1");
    Exit1 = addItem(File, "Exit1", QStringLiteral("E&xit"));

    Edit = addMenu(this, bar, nullptr, "Edit", QStringLiteral("&Edit"));
    VerticalAlignObjects1 = addMenu(this, bar, Edit, "VerticalAlignObjects1",
                                    QStringLiteral("&Vertical Align Objects"));
    VerticalAlignGroup = new QActionGroup(this);
    VerticalAlignGroup->setExclusive(true);
    VNone =
        addRadio(VerticalAlignObjects1, VerticalAlignGroup, "VNone", QStringLiteral("&None"), true);
    VTop = addRadio(VerticalAlignObjects1, VerticalAlignGroup, "VTop", QStringLiteral("On &Top"),
                    false);
    VBottom = addRadio(VerticalAlignObjects1, VerticalAlignGroup, "VBottom",
                       QStringLiteral("On &Bottom"), false);
    HorisontalAlignObject1 = addMenu(this, bar, Edit, "HorisontalAlignObject1",
                                     QStringLiteral("&Horizontal Align Object"));
    HorizontalAlignGroup = new QActionGroup(this);
    HorizontalAlignGroup->setExclusive(true);
    HNone = addRadio(HorisontalAlignObject1, HorizontalAlignGroup, "HNone", QStringLiteral("&None"),
                     true);
    HLeft = addRadio(HorisontalAlignObject1, HorizontalAlignGroup, "HLeft",
                     QStringLiteral("On &Left"), false);
    HRight = addRadio(HorisontalAlignObject1, HorizontalAlignGroup, "HRight",
                      QStringLiteral("On &Right"), false);
    EditAddObject = addItem(Edit, "EditAddObject", QStringLiteral("&Add Object..."),
                            QKeySequence(Qt::CTRL | Qt::Key_A));
    EditDeleteObject = addItem(Edit, "EditDeleteObject", QStringLiteral("&Delete Object"),
                               QKeySequence(Qt::Key_Delete));
    EditOptions = addItem(Edit, "EditOptions", QStringLiteral("&Options..."));

    View = addMenu(this, bar, nullptr, "View", QStringLiteral("&View"));
    ViewLevelObject = addItem(View, "ViewLevelObject", QStringLiteral("Level Objects"));
    ViewLevelObject->setCheckable(true);
    ViewLevelObject->setChecked(true);
    ViewGrid = addItem(View, "ViewGrid", QStringLiteral("Grid Lines"));
    ViewGrid->setCheckable(true);

    Help1 = addMenu(this, bar, nullptr, "Help1", QStringLiteral("&Help"));
    Contents1 = addItem(Help1, "Contents1", QStringLiteral("&Contents"), QKeySequence(Qt::Key_F1));
    Index1 = addItem(Help1, "Index1", QStringLiteral("&Index"));
    SearchforHelpOn1 = addItem(Help1, "SearchforHelpOn1", QStringLiteral("&Search"));
    About1 = addItem(Help1, "About1", QStringLiteral("&About..."));

    // The shortcuts act anywhere in the window, whichever control has the focus.
    for (QMenu* menu : {File, Edit, VerticalAlignObjects1, HorisontalAlignObject1, View, Help1})
        for (QAction* action : menu->actions())
            if (!action->isSeparator() && !action->menu())
                addAction(action);
}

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
    Panel->setFixedHeight(81);
    column->addWidget(Panel);

    CoolBar1 = makeFrame(Panel, "CoolBar1", QRect(9, 9, 144, 40));
    SpeedButton1 = makeButton(CoolBar1, "SpeedButton1", {8, 8}, QStringLiteral("New (Ctrl+N)"),
                              ToolbarPicture::BlankPage);
    SpeedButton2 = makeButton(CoolBar1, "SpeedButton2", {40, 8},
                              QStringLiteral("Open Level (Ctrl+O)"), ToolbarPicture::PageWithLines);
    SpeedButton3 =
        makeButton(CoolBar1, "SpeedButton3", {72, 8}, QStringLiteral("Save Level (Ctrl+S)"),
                   ToolbarPicture::SaveToDiskette);
    SpeedButton4 = makeButton(CoolBar1, "SpeedButton4", {104, 8}, QStringLiteral("Test Level (F9)"),
                              ToolbarPicture::Go);

    ObjectBox = new QComboBox(Panel);
    ObjectBox->setObjectName(QStringLiteral("ObjectBox"));
    ObjectBox->setEditable(false);
    ObjectBox->setGeometry(8, 56, 145, 19);
    ObjectBox->setItemDelegate(new FixedHeightDelegate(ObjectBox));
    ::setHint(ObjectBox, QStringLiteral("Object Box | Select Object Box"));
    setShowHint(ObjectBox, true);

    ItemBox = new ::PaintBox(Panel);
    ItemBox->setObjectName(QStringLiteral("ItemBox"));
    ItemBox->setGeometry(168, 8, 240, 48);
    ::setHint(ItemBox, QStringLiteral("Select tile | Click here for select tile"));
    setShowHint(ItemBox, true);

    ItemScrollBar = makeScrollBar(Panel, "ItemScrollBar", Qt::Horizontal, 251);
    ItemScrollBar->setGeometry(168, 56, 240, 17);
    ::setHint(ItemScrollBar, QStringLiteral("Items | Items Scroll Bar"));
    setShowHint(ItemScrollBar, true);

    AddObjectSpeedButton =
        makeButton(Panel, "AddObjectSpeedButton", {424, 16},
                   QStringLiteral("Add/Edit Object (Ctrl+A)"), ToolbarPicture::Add);
    DeleteObjectButton = makeButton(Panel, "DeleteObjectButton", {424, 48},
                                    QStringLiteral("Delete Object (Del)"), ToolbarPicture::Del);

    CoolBar2 = makeFrame(Panel, "CoolBar2", QRect(456, 8, 137, 65));
    SpeedButton6 =
        makeButton(CoolBar2, "SpeedButton6", {8, 8}, QStringLiteral("Vertical Align None"),
                   ToolbarPicture::AlignMiddle, 5, true);
    SpeedButton9 = makeButton(CoolBar2, "SpeedButton9", {32, 8},
                              QStringLiteral("Vertical Align to Top"), ToolbarPicture::AlignTop, 5);
    SpeedButton7 =
        makeButton(CoolBar2, "SpeedButton7", {56, 8}, QStringLiteral("Vertical Align to Bottom"),
                   ToolbarPicture::AlignBottom, 5);
    SpeedButton8 = makeButton(CoolBar2, "SpeedButton8", {96, 8}, QStringLiteral("Show Objects"),
                              ToolbarPicture::SmilingFace);
    SpeedButton5 =
        makeButton(CoolBar2, "SpeedButton5", {8, 32}, QStringLiteral("Horizontal Align None"),
                   ToolbarPicture::AlignMiddle, 6, true);
    SpeedButton10 =
        makeButton(CoolBar2, "SpeedButton10", {32, 32}, QStringLiteral("Horizontal Align to Left"),
                   ToolbarPicture::AlignLeft, 6);
    SpeedButton11 =
        makeButton(CoolBar2, "SpeedButton11", {56, 32}, QStringLiteral("Horizontal Align to Right"),
                   ToolbarPicture::AlignRight, 6);
    SpeedButton12 = makeButton(CoolBar2, "SpeedButton12", {96, 32}, QStringLiteral("Show Grid"),
                               ToolbarPicture::BlueGrid);

    Bevel1 = new QFrame(client);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    Bevel1->setFixedHeight(2);
    column->addWidget(Bevel1);

    auto* viewRow = new QHBoxLayout;
    viewRow->setContentsMargins(0, 0, 0, 0);
    viewRow->setSpacing(0);
    PaintBox = new ::PaintBox(client);
    PaintBox->setObjectName(QStringLiteral("PaintBox"));
    PaintBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setShowHint(PaintBox, true);
    viewRow->addWidget(PaintBox);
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
    resize(ClientWidth, ClientHeight + menuBar()->sizeHint().height());
}

void TMainForm::createFileDialogs()
{
    const QString levelFilter = QStringLiteral("Level Files(*.lev)|*.lev");
    m_openDialog = {FileDialogKind::Open, QString(), levelFilter, QStringLiteral("lev"), QString()};
    m_saveDialog = {FileDialogKind::Save, QString(), levelFilter, QStringLiteral("lev"), QString()};
    m_saveObjectAsDialog = {FileDialogKind::Save, QString(),
                            QStringLiteral("Ordelin Object Files(*.lbj)|*.lbj"),
                            QStringLiteral("lbj"), QString()};
}

void TMainForm::connectHandlers()
{
    connect(FileNew, &QAction::triggered, this, &TMainForm::FileNewClick);
    connect(FileOpen, &QAction::triggered, this, &TMainForm::FileOpenClick);
    connect(FileSave, &QAction::triggered, this, &TMainForm::FileSaveClick);
    connect(FileSaveAs, &QAction::triggered, this, &TMainForm::FileSaveAsClick);
    connect(FileSaveObjectsAs, &QAction::triggered, this, &TMainForm::FileSaveObjectsAsClick);
    connect(FileTestLevel, &QAction::triggered, this, &TMainForm::FileTestLevelClick);
    connect(Exit1, &QAction::triggered, this, &TMainForm::Exit1Click);

    connect(VNone, &QAction::triggered, this, &TMainForm::VNoneClick);
    connect(VTop, &QAction::triggered, this, &TMainForm::VTopClick);
    connect(VBottom, &QAction::triggered, this, &TMainForm::VBottomClick);
    connect(HNone, &QAction::triggered, this, &TMainForm::HNoneClick);
    connect(HLeft, &QAction::triggered, this, &TMainForm::HLeftClick);
    connect(HRight, &QAction::triggered, this, &TMainForm::HRightClick);
    connect(EditAddObject, &QAction::triggered, this, &TMainForm::AddObjectSpeedButtonClick);
    connect(EditDeleteObject, &QAction::triggered, this, &TMainForm::DeleteObjectButtonClick);
    connect(EditOptions, &QAction::triggered, this, &TMainForm::EditOptionsClick);

    // The View items' ticks are the settings. A checkable action inverts its own tick when
    // triggered, and their handlers invert it themselves, so the action's own change is taken
    // back first; the tool bar buttons trigger the action, so the tick changes just once.
    connect(ViewLevelObject, &QAction::triggered, this, [this] {
        ViewLevelObject->setChecked(!ViewLevelObject->isChecked());
        ViewLevelObjectClick();
    });
    connect(ViewGrid, &QAction::triggered, this, [this] {
        ViewGrid->setChecked(!ViewGrid->isChecked());
        ViewGridClick();
    });

    connect(Contents1, &QAction::triggered, this, &TMainForm::Contents1Click);
    connect(Index1, &QAction::triggered, this, &TMainForm::Index1Click);
    connect(SearchforHelpOn1, &QAction::triggered, this, &TMainForm::SearchforHelpOn1Click);
    connect(About1, &QAction::triggered, this, &TMainForm::HelpAboutClick);

    connect(SpeedButton1, &SpeedButton::clicked, this, &TMainForm::SpeedButton1Click);
    connect(SpeedButton2, &SpeedButton::clicked, this, &TMainForm::SpeedButton2Click);
    connect(SpeedButton3, &SpeedButton::clicked, this, &TMainForm::SpeedButton3Click);
    connect(SpeedButton4, &SpeedButton::clicked, this, &TMainForm::SpeedButton4Click);
    connect(AddObjectSpeedButton, &SpeedButton::clicked, this,
            &TMainForm::AddObjectSpeedButtonClick);
    connect(DeleteObjectButton, &SpeedButton::clicked, this, &TMainForm::DeleteObjectButtonClick);
    connect(SpeedButton6, &SpeedButton::clicked, this, &TMainForm::VNoneClick);
    connect(SpeedButton9, &SpeedButton::clicked, this, &TMainForm::VTopClick);
    connect(SpeedButton7, &SpeedButton::clicked, this, &TMainForm::VBottomClick);
    connect(SpeedButton5, &SpeedButton::clicked, this, &TMainForm::HNoneClick);
    connect(SpeedButton10, &SpeedButton::clicked, this, &TMainForm::HLeftClick);
    connect(SpeedButton11, &SpeedButton::clicked, this, &TMainForm::HRightClick);
    connect(SpeedButton8, &SpeedButton::clicked, ViewLevelObject, &QAction::trigger);
    connect(SpeedButton12, &SpeedButton::clicked, ViewGrid, &QAction::trigger);

    connect(PaintBox, &::PaintBox::paint, this, &TMainForm::PaintBoxPaint);
    connect(PaintBox, &::PaintBox::mouseDown, this, &TMainForm::PaintBoxMouseDown);
    connect(PaintBox, &::PaintBox::mouseMove, this, &TMainForm::PaintBoxMouseMove);
    connect(PaintBox, &::PaintBox::mouseUp, this, &TMainForm::PaintBoxMouseUp);
    connect(PaintBox, &::PaintBox::click, this, &TMainForm::PaintBoxClick);
    connect(PaintBox, &::PaintBox::dblClick, this, &TMainForm::PaintBoxDblClick);
    connect(BottomScrollBar, &QScrollBar::valueChanged, this, &TMainForm::PaintBoxPaint);
    connect(RightScrollBar, &QScrollBar::valueChanged, this, &TMainForm::PaintBoxPaint);

    connect(ItemBox, &::PaintBox::paint, this, &TMainForm::ItemBoxPaint);
    connect(ItemBox, &::PaintBox::mouseMove, this, &TMainForm::ItemBoxMouseMove);
    connect(ItemBox, &::PaintBox::click, this, &TMainForm::ItemBoxClick);
    connect(ItemScrollBar, &QScrollBar::valueChanged, this, &TMainForm::ItemBoxPaint);
    // Only a choice the user makes counts as a change.
    connect(ObjectBox, &QComboBox::activated, this, &TMainForm::ObjectBoxChange);
}
