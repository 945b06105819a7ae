/*
 * Checks the main window's frame: widget geometry at the layout size, the panel's children, the
 * start state of the controls and file dialogs, menu items and their order, tool bar buttons and
 * their pictures, how buttons and menu ticks stay in step, shortcuts from several focus widgets,
 * and the status line's hints. init builds a new TMainForm for every test and cleanup destroys it,
 * so ticks, button states and focus never pass from one test to the next. Tests that send real
 * mouse or key input call showForm first. Widgets and actions are found by object name through
 * child(), and each data-driven test pairs a _data table with one checking slot.
 */
#include "Application.h"
#include "Help.h"
#include "Hints.h"
#include "Main.h"
#include "MainPictures.h"
#include "PaintBox.h"
#include "ScriptedDialogs.h"
#include "SpeedButton.h"

#include <QAbstractItemView>
#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QFrame>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <memory>

// The main window's frame: layout, menu, tool bar, shortcuts and the status line.
class TestMainWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<TMainForm> m_form;

    // Finds a descendant of the form by object name; it returns null when no descendant of that
    // type has the name.
    template <typename T> T* child(const QString& name) const
    {
        return m_form->findChild<T*>(name);
    }

    // Shows the form and waits until it is both exposed and the active window. Hovers, clicks and
    // key presses in the tests need a visible window that holds the focus.
    void showForm()
    {
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    }

private Q_SLOTS:
    // Each test starts from a newly built window, so no state set by an earlier test remains.
    void init() { m_form = std::make_unique<TMainForm>(QStringLiteral("unused.INI")); }
    void cleanup() { m_form.reset(); }

    void layoutAtTheLayoutSize()
    {
        showForm();
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Ordelin v1.0"));
        // The expected geometry adds up. The panel's 81 plus the 2-pixel bevel puts the paint box
        // at y 83. Then 83 + 289 = 372, where the bottom scroll bar starts; 372 + 15 = 387 for the
        // status bar; and 387 + 19 = 406, the central widget's height. Across, the paint box's 585
        // plus the 13-wide right scroll bar fill the 598.
        QCOMPARE(m_form->centralWidget()->size(), QSize(598, 406));
        QCOMPARE(m_form->PaintBox->size(), QSize(585, 289));
        QCOMPARE(m_form->PaintBox->mapTo(m_form->centralWidget(), QPoint(0, 0)), QPoint(0, 83));
        QCOMPARE(m_form->Panel->size(), QSize(598, 81));
        QCOMPARE(m_form->panelBevel->height(), 2);
        QCOMPARE(m_form->RightScrollBar->geometry(), QRect(585, 83, 13, 289));
        QCOMPARE(m_form->BottomScrollBar->geometry(), QRect(0, 372, 598, 15));
        QCOMPARE(m_form->StatusBar->geometry(), QRect(0, 387, 598, 19));
    }

    void panelChildren_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("geometry");
        // Each row gives an object name, the object name of its direct parent, and its geometry in
        // that parent's coordinates. So the speed buttons inside CoolBar1 and CoolBar2 are placed
        // relative to the bars, not to the panel.
        QTest::newRow("CoolBar1") << "CoolBar1"
                                  << "Panel" << QRect(9, 9, 144, 40);
        QTest::newRow("ObjectBox") << "ObjectBox"
                                   << "Panel" << QRect(8, 56, 145, 19);
        QTest::newRow("ItemBox") << "ItemBox"
                                 << "Panel" << QRect(168, 8, 240, 48);
        QTest::newRow("ItemScrollBar") << "ItemScrollBar"
                                       << "Panel" << QRect(168, 56, 240, 17);
        QTest::newRow("CoolBar2") << "CoolBar2"
                                  << "Panel" << QRect(456, 8, 137, 65);
        QTest::newRow("SpeedButton1") << "SpeedButton1"
                                      << "CoolBar1" << QRect(8, 8, 25, 25);
        QTest::newRow("SpeedButton4") << "SpeedButton4"
                                      << "CoolBar1" << QRect(104, 8, 25, 25);
        QTest::newRow("Add") << "AddObjectSpeedButton"
                             << "Panel" << QRect(424, 16, 25, 25);
        QTest::newRow("Del") << "DeleteObjectButton"
                             << "Panel" << QRect(424, 48, 25, 25);
        QTest::newRow("SpeedButton7") << "SpeedButton7"
                                      << "CoolBar2" << QRect(56, 8, 25, 25);
        QTest::newRow("SpeedButton12") << "SpeedButton12"
                                       << "CoolBar2" << QRect(96, 32, 25, 25);
    }
    void panelChildren()
    {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QRect, geometry);
        auto* widget = child<QWidget>(name);
        QVERIFY(widget);
        // Only the direct parent is compared, so a widget moved into another container fails even
        // at the same place on screen.
        QCOMPARE(widget->parentWidget()->objectName(), parent);
        QCOMPARE(widget->geometry(), geometry);
    }

    void controlsStartState()
    {
        QCOMPARE(m_form->ObjectBox->isEditable(), false);
        QCOMPARE(m_form->ObjectBox->count(), 0);
        // Both view scroll bars start at 0 with the range 0..1023, while the palette scroll bar's
        // maximum is 251.
        for (QScrollBar* bar : {m_form->BottomScrollBar, m_form->RightScrollBar}) {
            QCOMPARE(bar->minimum(), 0);
            QCOMPARE(bar->maximum(), 1023);
            QCOMPARE(bar->value(), 0);
        }
        QCOMPARE(m_form->ItemScrollBar->maximum(), 251);
        m_form->ObjectBox->addItem(QStringLiteral("Rock"));
        QCOMPARE(m_form->ObjectBox->view()->sizeHintForRow(0), 13);
        QVERIFY(m_form->windowIcon().availableSizes().contains(QSize(32, 32)));
        // The level file's filter first, then one for each format that Open reads.
        QCOMPARE(m_form->OpenDialog().filter,
                 QStringLiteral("Level Files(*.lev)|*.lev|Ordelin level (*.lev)|*.lev|"
                                "Tiled map (*.tmx)|*.tmx|JSON level (*.json)|*.json"));
        // Filters are written as description|pattern pairs joined by "|"; the Save dialog has only
        // the level pair.
        QCOMPARE(m_form->SaveDialog().filter, QStringLiteral("Level Files(*.lev)|*.lev"));
        QCOMPARE(m_form->SaveDialog().defaultExt, QStringLiteral("lev"));
        QCOMPARE(m_form->SaveDialog().kind, FileDialogKind::Save);
        QCOMPARE(m_form->SaveObjectAsDialog().filter,
                 QStringLiteral("Ordelin Object Files(*.lbj)|*.lbj"));
        QCOMPARE(m_form->SaveObjectAsDialog().defaultExt, QStringLiteral("lbj"));
    }

    void menuItems_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::addColumn<int>("tick"); // -1: no tick mark, 0 unticked, 1 ticked
        // An empty key sequence stands for an item with no shortcut, so a row with none fails if
        // the action has one.
        const QKeySequence none;
        QTest::newRow("FileNew") << "FileNew"
                                 << "File"
                                 << "&New" << QKeySequence("Ctrl+N") << -1;
        QTest::newRow("FileOpen") << "FileOpen"
                                  << "File"
                                  << "&Open..." << QKeySequence("Ctrl+O") << -1;
        QTest::newRow("FileSave") << "FileSave"
                                  << "File"
                                  << "&Save" << QKeySequence("Ctrl+S") << -1;
        QTest::newRow("FileSaveAs") << "FileSaveAs"
                                    << "File"
                                    << "Save &As..." << none << -1;
        QTest::newRow("FileSaveObjectsAs") << "FileSaveObjectsAs"
                                           << "File"
                                           << "Save &Objects As..." << none << -1;
        QTest::newRow("FileExportImage") << "FileExportImage"
                                         << "File"
                                         << "&Export as Image..." << none << -1;
        QTest::newRow("FileExportLevel") << "FileExportLevel"
                                         << "File"
                                         << "Export &Level As..." << none << -1;
        QTest::newRow("FileTestLevel") << "FileTestLevel"
                                       << "File"
                                       << "&Test Level..." << QKeySequence("F9") << -1;
        QTest::newRow("RecentLevels") << "RecentLevels"
                                      << "File"
                                      << "&Recent Levels" << none << -1;
        QTest::newRow("Exit1") << "Exit1"
                               << "File"
                               << "E&xit" << none << -1;
        // The two alignment submenus start with None ticked and their other two items unticked.
        QTest::newRow("VNone") << "VNone"
                               << "VerticalAlignObjects1"
                               << "&None" << none << 1;
        QTest::newRow("VTop") << "VTop"
                              << "VerticalAlignObjects1"
                              << "On &Top" << none << 0;
        QTest::newRow("VBottom") << "VBottom"
                                 << "VerticalAlignObjects1"
                                 << "On &Bottom" << none << 0;
        QTest::newRow("HNone") << "HNone"
                               << "HorisontalAlignObject1"
                               << "&None" << none << 1;
        QTest::newRow("HLeft") << "HLeft"
                               << "HorisontalAlignObject1"
                               << "On &Left" << none << 0;
        QTest::newRow("HRight") << "HRight"
                                << "HorisontalAlignObject1"
                                << "On &Right" << none << 0;
        QTest::newRow("EditAddObject") << "EditAddObject"
                                       << "Edit"
                                       << "&Add Object..." << QKeySequence("Ctrl+A") << -1;
        QTest::newRow("EditDeleteObject") << "EditDeleteObject"
                                          << "Edit"
                                          << "&Delete Object" << QKeySequence("Del") << -1;
        QTest::newRow("EditOptions") << "EditOptions"
                                     << "Edit"
                                     << "&Options..." << none << -1;
        QTest::newRow("EditPreferences") << "EditPreferences"
                                         << "Edit"
                                         << "Pre&ferences..." << none << -1;
        // Every tool item is checkable, none starts ticked, and each has a single-letter shortcut
        // with no modifier.
        QTest::newRow("ToolBrush") << "ToolBrush"
                                   << "Tools"
                                   << "&Brush" << QKeySequence("B") << 0;
        QTest::newRow("ToolRectangleFill") << "ToolRectangleFill"
                                           << "Tools"
                                           << "&Rectangle Fill" << QKeySequence("P") << 0;
        QTest::newRow("ToolFloodFill") << "ToolFloodFill"
                                       << "Tools"
                                       << "&Flood Fill" << QKeySequence("F") << 0;
        QTest::newRow("ToolEyedropper") << "ToolEyedropper"
                                        << "Tools"
                                        << "&Eyedropper" << QKeySequence("I") << 0;
        QTest::newRow("ToolRectangleSelect") << "ToolRectangleSelect"
                                             << "Tools"
                                             << "Rectangle &Select" << QKeySequence("R") << 0;
        QTest::newRow("ToolMoveObjects") << "ToolMoveObjects"
                                         << "Tools"
                                         << "&Move Objects" << QKeySequence("M") << 0;
        QTest::newRow("EditCut") << "EditCut"
                                 << "Edit"
                                 << "Cu&t" << QKeySequence("Ctrl+X") << -1;
        QTest::newRow("EditCopy") << "EditCopy"
                                  << "Edit"
                                  << "&Copy" << QKeySequence("Ctrl+C") << -1;
        QTest::newRow("EditPaste") << "EditPaste"
                                   << "Edit"
                                   << "&Paste" << QKeySequence("Ctrl+V") << -1;
        QTest::newRow("EditEraseSelection")
            << "EditEraseSelection"
            << "Edit"
            << "Er&ase Selection" << QKeySequence("Backspace") << -1;
        QTest::newRow("EditSelectNone") << "EditSelectNone"
                                        << "Edit"
                                        << "Select &None" << QKeySequence("Ctrl+Shift+A") << -1;
        // Level Objects starts ticked and Grid Lines unticked; both carry tick marks.
        QTest::newRow("ViewLevelObject") << "ViewLevelObject"
                                         << "View"
                                         << "Level Objects" << none << 1;
        QTest::newRow("ViewGrid") << "ViewGrid"
                                  << "View"
                                  << "Grid Lines" << QKeySequence("Ctrl+G") << 0;
        QTest::newRow("ViewZoomIn") << "ViewZoomIn"
                                    << "View"
                                    << "Zoom &In" << QKeySequence("Ctrl++") << -1;
        QTest::newRow("ViewZoomOut") << "ViewZoomOut"
                                     << "View"
                                     << "Zoom &Out" << QKeySequence("Ctrl+-") << -1;
        QTest::newRow("ViewNormalSize") << "ViewNormalSize"
                                        << "View"
                                        << "&Normal Size" << QKeySequence("Ctrl+0") << -1;
        QTest::newRow("ViewZoomToLevel") << "ViewZoomToLevel"
                                         << "View"
                                         << "Zoom to &Level" << none << -1;
        QTest::newRow("ViewOverview") << "ViewOverview"
                                      << "View"
                                      << "Over&view" << none << 0;
        QTest::newRow("Contents1") << "Contents1"
                                   << "Help1"
                                   << "&Contents" << QKeySequence("F1") << -1;
        QTest::newRow("Index1") << "Index1"
                                << "Help1"
                                << "&Index" << none << -1;
        QTest::newRow("SearchforHelpOn1") << "SearchforHelpOn1"
                                          << "Help1"
                                          << "&Search" << none << -1;
        QTest::newRow("About1") << "About1"
                                << "Help1"
                                << "&About..." << none << -1;
    }
    void menuItems()
    {
        QFETCH(QString, name);
        QFETCH(QString, menu);
        QFETCH(QString, caption);
        QFETCH(QKeySequence, shortcut);
        QFETCH(int, tick);
        auto* action = child<QAction>(name);
        QVERIFY(action);
        auto* owner = child<QMenu>(menu);
        QVERIFY(owner);
        // The action must be in the named menu's own action list, not merely somewhere under the
        // form.
        QVERIFY(owner->actions().contains(action));
        QCOMPARE(action->text(), caption);
        QCOMPARE(action->shortcut(), shortcut);
        // Both comparisons must hold: tick 0 requires a checkable, unchecked action, and tick 1 a
        // checkable, checked one.
        QCOMPARE(action->isCheckable(), tick >= 0);
        QCOMPARE(action->isChecked(), tick == 1);
        // An empty status tip keeps Qt from writing a tip into the status bar while the item is
        // hovered.
        QVERIFY(action->statusTip().isEmpty());
    }

    void menuOrder()
    {
        QStringList top;
        for (QAction* action : m_form->menuBar()->actions())
            top << action->text();
        QCOMPARE(top, QStringList({"&File", "&Edit", "&Tools", "&View", "&Help"}));
        QStringList file;
        // File items are compared by object name, with "-" for each separator. The other menus are
        // compared by caption, where a separator's empty text gives the "" entries.
        for (QAction* action : m_form->File->actions())
            file << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
        QCOMPARE(file, QStringList({"FileNew", "FileOpen", "FileSave", "FileSaveAs", "-",
                                    "FileSaveObjectsAs", "FileExportImage", "FileExportLevel",
                                    "FileCompareWith", "FileCloseComparison", "FileTestLevel",
                                    "RecentLevels", "-", "Exit1"}));
        QStringList edit;
        for (QAction* action : m_form->Edit->actions())
            edit << action->text();
        QCOMPARE(edit, QStringList({"&Undo", "&Redo", "", "Cu&t", "&Copy", "&Paste",
                                    "Er&ase Selection", "Select &None", "Replac&e Tiles...",
                                    "Replace O&bjects...", "", "&Vertical Align Objects",
                                    "&Horizontal Align Object", "&Add Object...", "&Delete Object",
                                    "&Options...", "", "Pre&ferences..."}));
        QStringList tools;
        for (QAction* action : m_form->Tools->actions())
            tools << action->text();
        QCOMPARE(tools,
                 QStringList({"&Brush", "&Rectangle Fill", "&Flood Fill", "&Eyedropper",
                              "Rectangle &Select", "&Move Objects", "Er&aser", "&Terrain Brush", "",
                              "Check &Level", "", "Apply &Rules", "Apply Rules While &Painting"}));
        QStringList view;
        for (QAction* action : m_form->View->actions())
            view << action->text();
        // Submenus such as Panels appear by the captions of their menu actions.
        QCOMPARE(view, QStringList({"Level Objects", "Grid Lines", "", "Zoom &In", "Zoom &Out",
                                    "&Normal Size", "Zoom to &Level", "", "Over&view", "&Panels",
                                    "Show &Unmatched Cells"}));
        // Ctrl+= zooms in too: the same key as Ctrl++ without Shift.
        QCOMPARE(m_form->ViewZoomIn->shortcuts(),
                 QList<QKeySequence>({QKeySequence("Ctrl++"), QKeySequence("Ctrl+=")}));
    }

    void toolbarButtons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<int>("group");
        QTest::addColumn<bool>("down");
        // Group 5 holds the vertical alignment buttons and group 6 the horizontal ones; in each,
        // the None button starts down.
        QTest::newRow("1") << "SpeedButton1"
                           << "New (Ctrl+N)" << 0 << false;
        QTest::newRow("2") << "SpeedButton2"
                           << "Open Level (Ctrl+O)" << 0 << false;
        QTest::newRow("3") << "SpeedButton3"
                           << "Save Level (Ctrl+S)" << 0 << false;
        QTest::newRow("4") << "SpeedButton4"
                           << "Test Level (F9)" << 0 << false;
        QTest::newRow("Add") << "AddObjectSpeedButton"
                             << "Add/Edit Object (Ctrl+A)" << 0 << false;
        QTest::newRow("Del") << "DeleteObjectButton"
                             << "Delete Object (Del)" << 0 << false;
        QTest::newRow("6") << "SpeedButton6"
                           << "Vertical Align None" << 5 << true;
        QTest::newRow("9") << "SpeedButton9"
                           << "Vertical Align to Top" << 5 << false;
        QTest::newRow("7") << "SpeedButton7"
                           << "Vertical Align to Bottom" << 5 << false;
        QTest::newRow("8") << "SpeedButton8"
                           << "Show Objects" << 0 << false;
        QTest::newRow("5") << "SpeedButton5"
                           << "Horizontal Align None" << 6 << true;
        QTest::newRow("10") << "SpeedButton10"
                            << "Horizontal Align to Left" << 6 << false;
        QTest::newRow("11") << "SpeedButton11"
                            << "Horizontal Align to Right" << 6 << false;
        QTest::newRow("12") << "SpeedButton12"
                            << "Show Grid" << 0 << false;
    }
    void toolbarButtons()
    {
        QFETCH(QString, name);
        QFETCH(QString, hint);
        QFETCH(int, group);
        QFETCH(bool, down);
        auto* button = child<SpeedButton>(name);
        QVERIFY(button);
        // The global ::hint is named explicitly, since the QFETCH variable hint hides it in this
        // scope.
        QCOMPARE(::hint(button), hint);
        QCOMPARE(button->groupIndex(), group);
        QCOMPARE(button->isDown(), down);
        // Only group 5 lets all its buttons come up: its down button rises on a second click,
        // while in group 6 the down button stays down. alignmentButtonsTickTheirMenuItems shows
        // both.
        QCOMPARE(button->allowAllUp(), group == 5);
        QCOMPARE(button->size(), QSize(25, 25));
    }

    void pictures_data()
    {
        QTest::addColumn<int>("picture");
        QTest::addColumn<QSize>("size");
        // The picture is stored as an int, a built-in column type, and cast back to ToolbarPicture
        // in pictures().
        QTest::newRow("blank page") << int(ToolbarPicture::BlankPage) << QSize(16, 16);
        QTest::newRow("page with lines") << int(ToolbarPicture::PageWithLines) << QSize(16, 16);
        QTest::newRow("diskette") << int(ToolbarPicture::SaveToDiskette) << QSize(16, 16);
        QTest::newRow("GO!") << int(ToolbarPicture::Go) << QSize(22, 20);
        QTest::newRow("Add") << int(ToolbarPicture::Add) << QSize(22, 20);
        QTest::newRow("Del") << int(ToolbarPicture::Del) << QSize(22, 20);
        QTest::newRow("middle") << int(ToolbarPicture::AlignMiddle) << QSize(20, 20);
        QTest::newRow("top") << int(ToolbarPicture::AlignTop) << QSize(20, 20);
        QTest::newRow("bottom") << int(ToolbarPicture::AlignBottom) << QSize(20, 20);
        QTest::newRow("left") << int(ToolbarPicture::AlignLeft) << QSize(20, 20);
        QTest::newRow("right") << int(ToolbarPicture::AlignRight) << QSize(20, 20);
        QTest::newRow("face") << int(ToolbarPicture::SmilingFace) << QSize(20, 20);
        QTest::newRow("grid") << int(ToolbarPicture::BlueGrid) << QSize(20, 20);
    }
    void pictures()
    {
        QFETCH(int, picture);
        QFETCH(QSize, size);
        const QImage image = toolbarPicture(ToolbarPicture(picture));
        QCOMPARE(image.size(), size);
        // The bottom-left pixel is the transparent colour; a picture must show more than it.
        const QRgb key = image.pixel(0, size.height() - 1);
        // drawn counts pixels that differ from the key colour. At least 20 must be drawn and at
        // least one must equal the key, so for a 16x16 picture drawn must lie in 20..255: neither
        // blank nor a solid block.
        int drawn = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                drawn += image.pixel(x, y) != key;
        QVERIFY2(drawn >= 20, qPrintable(QString::number(drawn)));
        QVERIFY(drawn < size.width() * size.height());
    }

    void sixteenColourFilePictures()
    {
        for (auto picture : {ToolbarPicture::BlankPage, ToolbarPicture::PageWithLines,
                             ToolbarPicture::SaveToDiskette}) {
            const QImage image = toolbarPicture(picture);
            // The three file pictures must stay 8-bit indexed images with at most 16 palette
            // entries.
            QCOMPARE(image.format(), QImage::Format_Indexed8);
            QVERIFY(image.colorCount() <= 16);
        }
    }

    void alignmentButtonsTickTheirMenuItems()
    {
        showForm();
        // One click on Top presses it down, raises None, and ticks VTop in the menu.
        QTest::mouseClick(m_form->alignTopButton, Qt::LeftButton);
        QVERIFY(m_form->VTop->isChecked());
        QVERIFY(!m_form->VNone->isChecked());
        QVERIFY(m_form->alignTopButton->isDown());
        QVERIFY(!m_form->alignVerticalNoneButton->isDown());

        // The down button of group 5 comes up; its handler still ticks the item.
        QTest::mouseClick(m_form->alignTopButton, Qt::LeftButton);
        QVERIFY(!m_form->alignTopButton->isDown());
        QVERIFY(m_form->VTop->isChecked());

        QTest::mouseClick(m_form->alignRightButton, Qt::LeftButton);
        QVERIFY(m_form->HRight->isChecked());
        // A second click on the down Right button leaves it down and None up, because group 6
        // keeps one button down.
        QTest::mouseClick(m_form->alignRightButton, Qt::LeftButton);
        QVERIFY(m_form->alignRightButton->isDown());
        QVERIFY(!m_form->alignHorizontalNoneButton->isDown());
    }

    void menuChoiceLeavesTheButtonsAlone()
    {
        // Triggering menu items ticks them but leaves the buttons alone: None stays down in both
        // groups.
        m_form->VTop->trigger();
        QVERIFY(m_form->VTop->isChecked());
        QVERIFY(!m_form->VNone->isChecked());
        QVERIFY(m_form->alignVerticalNoneButton->isDown());
        m_form->HLeft->trigger();
        // A second trigger does not untick HLeft.
        m_form->HLeft->trigger();
        QVERIFY(m_form->HLeft->isChecked());
        QVERIFY(m_form->alignHorizontalNoneButton->isDown());
        // Calling the handler directly ticks None and unticks Left in the menu.
        m_form->HNoneClick();
        QVERIFY(m_form->HNone->isChecked());
        QVERIFY(!m_form->HLeft->isChecked());
    }

    void viewTogglesChangeOnceFromMenuAndButton()
    {
        showForm();
        // The spy shows that a button click triggers the menu action exactly once rather than
        // toggling it twice.
        QSignalSpy objects(m_form->ViewLevelObject, &QAction::triggered);
        QTest::mouseClick(m_form->showObjectsButton, Qt::LeftButton);
        QCOMPARE(objects.count(), 1);
        // Level Objects started ticked, so the single trigger from the button unticks it.
        QVERIFY(!m_form->ViewLevelObject->isChecked());
        m_form->ViewLevelObject->trigger();
        QVERIFY(m_form->ViewLevelObject->isChecked());

        QTest::mouseClick(m_form->showGridButton, Qt::LeftButton);
        QVERIFY(m_form->ViewGrid->isChecked());
        // The grid button does not stay down after the click, while its menu item is ticked.
        QVERIFY(!m_form->showGridButton->isDown());

        // The handlers themselves invert the tick, also when called on their own.
        m_form->ViewLevelObjectClick();
        QVERIFY(!m_form->ViewLevelObject->isChecked());
        m_form->ViewGridClick();
        QVERIFY(!m_form->ViewGrid->isChecked());
    }

    void shortcuts_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("times");
        const int ctrl = int(Qt::ControlModifier);
        // Each row names the widget that receives the focus, the key and modifiers as ints, the
        // action whose triggered signal is counted, and how many times it must fire.
        QTest::newRow("Ctrl+N") << "PaintBox" << int(Qt::Key_N) << ctrl << "FileNew" << 1;
        QTest::newRow("Ctrl+O") << "PaintBox" << int(Qt::Key_O) << ctrl << "FileOpen" << 1;
        QTest::newRow("Ctrl+S") << "PaintBox" << int(Qt::Key_S) << ctrl << "FileSave" << 1;
        QTest::newRow("Ctrl+A") << "PaintBox" << int(Qt::Key_A) << ctrl << "EditAddObject" << 1;
        QTest::newRow("Del") << "PaintBox" << int(Qt::Key_Delete) << 0 << "EditDeleteObject" << 1;
        // Rows with the object box or the palette scroll bar focused check that the focused
        // control does not keep the key from reaching the menu action.
        QTest::newRow("Del in object box")
            << "ObjectBox" << int(Qt::Key_Delete) << 0 << "EditDeleteObject" << 1;
        QTest::newRow("Ctrl+A in object box")
            << "ObjectBox" << int(Qt::Key_A) << ctrl << "EditAddObject" << 1;
        QTest::newRow("Del on the scroll bar")
            << "ItemScrollBar" << int(Qt::Key_Delete) << 0 << "EditDeleteObject" << 1;
        QTest::newRow("B") << "PaintBox" << int(Qt::Key_B) << 0 << "ToolBrush" << 1;
        QTest::newRow("M") << "PaintBox" << int(Qt::Key_M) << 0 << "ToolMoveObjects" << 1;
        QTest::newRow("R on the scroll bar")
            << "ItemScrollBar" << int(Qt::Key_R) << 0 << "ToolRectangleSelect" << 1;
        // The tool keys choose their tools while the object box has the focus too.
        QTest::newRow("F in object box")
            << "ObjectBox" << int(Qt::Key_F) << 0 << "ToolFloodFill" << 1;
        QTest::newRow("P in object box")
            << "ObjectBox" << int(Qt::Key_P) << 0 << "ToolRectangleFill" << 1;
    }
    void shortcuts()
    {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, action);
        // A catalogue entry, so that the refill after Add/Edit Object keeps one item.
        TObjectInfo rock;
        SetFieldText(rock.Name, sizeof rock.Name, "Rock");
        m_form->level().addOrReplaceObjectInfo(rock, "Rock");
        m_form->editor().tools().refillObjectBox();
        // The file commands' questions and file dialogs, answered with Cancel, keep it there.
        ScriptedDialogs cancelling;
        showForm();
        auto* target = child<QWidget>(focus);
        // The target is made to accept focus before it is given focus, and the wait confirms the
        // focus before the key is sent.
        target->setFocusPolicy(Qt::StrongFocus);
        target->setFocus();
        QTRY_VERIFY(target->hasFocus());
        QSignalSpy triggered(child<QAction>(action), &QAction::triggered);
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // QTEST reads the expected value straight from the "times" column, which is not fetched
        // above.
        QTEST(int(triggered.count()), "times");
        // The box still holds exactly one entry after whatever command the key triggered.
        QCOMPARE(m_form->ObjectBox->count(), 1);
    }

    void hintRouting()
    {
        showForm();
        // The put-tile mode sets the text that the view writes into the window's hint.
        m_form->editor().state().Mode = emPutTile;
        QStatusBar* status = m_form->StatusBar;

        QTest::mouseMove(m_form->ItemBox, QPoint(20, 20));
        QTRY_COMPARE(status->currentMessage(),
                     QStringLiteral(" Click here for select tile     current tile=0"));
        QTest::mouseMove(m_form->showGridButton, QPoint(5, 5));
        QTRY_COMPARE(status->currentMessage(), QStringLiteral("Show Grid"));
        QTest::mouseMove(m_form->ObjectBox, QPoint(5, 5));
        QTRY_COMPARE(status->currentMessage(), QStringLiteral(" Select Object Box"));
        // Over the view the put-tile tool writes its text into the window's own hint.
        QTest::mouseMove(m_form->PaintBox, QPoint(100, 70));
        // At (100, 70) in the paint box, the hint reports the cell x=6, y=4 and the current tile
        // 0.
        QTRY_COMPARE(status->currentMessage(),
                     QStringLiteral("Put tile     x=6     y=4     tyle=0"));
        // Over the panel around the palette the window's own hint shows as well.
        QTest::mouseMove(m_form->Panel, QPoint(162, 30));
        QTRY_COMPARE(status->currentMessage(),
                     QStringLiteral("Put tile     x=6     y=4     tyle=0"));
        // The tools rewrite the window's hint; the line follows without another move.
        m_form->setHint(QStringLiteral("Search target for delete"));
        QTRY_COMPARE(status->currentMessage(), QStringLiteral("Search target for delete"));
    }

    void openMenuEmptiesTheStatusLine()
    {
        showForm();
        QTest::mouseMove(m_form->ItemBox, QPoint(20, 20));
        QTRY_COMPARE(m_form->StatusBar->currentMessage(),
                     QStringLiteral(" Click here for select tile     current tile=0"));
        // Opening Edit as a popup must clear the status line, through events, hence QTRY_VERIFY.
        // The menu is hidden again so it does not stay open into cleanup.
        m_form->Edit->popup(m_form->mapToGlobal(QPoint(40, 0)));
        QTRY_VERIFY(m_form->StatusBar->currentMessage().isEmpty());
        m_form->Edit->hide();
    }

    // The global ::windowHelpFile is named explicitly, since this slot of the same name would
    // otherwise hide it.
    void windowHelpFile() { QCOMPARE(::windowHelpFile(m_form.get()), "ordelin.hlp"); }
};

int main(int argc, char* argv[])
{
    // The test makes its own Application instead of using QTEST_MAIN, and sets the title before
    // any window exists; the window title checked in layoutAtTheLayoutSize begins with it.
    Application app(argc, argv);
    app.setTitle(QStringLiteral("Ordelin"));
    TestMainWindow test;
    // qExec runs the private slots on the test object, passing the command-line arguments through.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_main.moc"
