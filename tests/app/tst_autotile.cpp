#include "AutoTiling.h"
#include "MainWindowDriver.h"
#include "PaintBox.h"
#include "RulesPanel.h"
#include "TerrainBrushTool.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <cstdio>

using namespace MainWindowDriver;

namespace {

// ground's first tile is 2; water's 10. A water cell under ground is a shore; ground with no
// ground above is a top; other water is varied; ground elsewhere matches no rule.
// JSON written with ' for ", so that it reads in C++ strings.
QByteArray json(QByteArray text)
{
    return text.replace('\'', '"');
}

const QByteArray Rules =
    json("{'classes': {'ground': '2, 1, 3', 'water': '10-13'},"
         " 'rules': ["
         "  {'name': 'shore', 'pattern': ['* ground *', '* water *', '* * *'],"
         "   'tiles': 11},"
         "  {'name': 'top', 'pattern': ['* !ground *', '* ground *', '* * *'],"
         "   'tiles': 1},"
         "  {'name': 'varied', 'pattern': ['water'], 'tiles': [[10, 1], [12, 1]]}"
         " ]}");

QPoint cell(int x, int y)
{
    return {x * 16 + 8, y * 16 + 8};
}

std::vector<std::uint8_t> mapOf(const TLevelDocument& level)
{
    return {level.Map().data(), level.Map().data() + TTileMap::ByteCount};
}

QAction* item(const char* name)
{
    return MainForm->findChild<QAction*>(QString::fromLatin1(name));
}

TRulesPanel* panel()
{
    return MainForm->findChild<TRulesPanel*>();
}

} // namespace

// Autotiling driven through the main window as a user does: Apply Rules, the terrain brush,
// the rules applied while painting, the unmatched cells and the Rules panel.
class TestAutotile : public QObject
{
    Q_OBJECT

    ExampleSession m_session;

    // Tile 2 over cells 0..9 x 4..7 and tile 10 over 0..9 x 8..11, saved.
    static QByteArray fillAndSave()
    {
        TMainForm& form = *MainForm;
        click(form.ItemBox, QPoint(2 * 48 + 10, 10));
        key(Qt::Key_P);
        drag(form.PaintBox, cell(0, 4), cell(9, 7), 3);
        form.editor().state().CurrentTile = 10;
        drag(form.PaintBox, cell(0, 8), cell(9, 11), 3);
        save();
        return bytesOf(QStringLiteral("level.lev"));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_session.enterFolder()); }
    void cleanupTestCase() { m_session.leaveFolder(); }
    void init()
    {
        QVERIFY(writeRules(Rules));
        QVERIFY(m_session.open());
    }
    void cleanup() { m_session.close(); }

    // One step, the cells as the pass gives them, and undo gives back the saved bytes.
    void applyRulesIsOneStep()
    {
        TMainForm& form = *MainForm;
        const QByteArray saved = fillAndSave();
        QVERIFY(form.editor().autoTiling().hasRules());
        const std::vector<std::uint8_t> before = mapOf(form.level());
        const int steps = form.editor().history().count();
        key(Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(form.editor().history().count(), steps + 1);
        QCOMPARE(form.editor().history().undoText(), QStringLiteral("Apply Rules"));
        std::vector<std::uint8_t> expected(before.size());
        form.editor().autoTiling().tiler().run(before.data(), QRect(0, 0, 1024, 1024),
                                               expected.data());
        QVERIFY(mapOf(form.level()) == expected);
        QCOMPARE(form.level().Cell(3, 4), 1);  // a top
        QCOMPARE(form.level().Cell(3, 5), 2);  // ground under ground: unmatched
        QCOMPARE(form.level().Cell(3, 8), 11); // a shore
        QVERIFY(form.level().Cell(3, 9) == 10 || form.level().Cell(3, 9) == 12);
        key(Qt::Key_Z, Qt::ControlModifier);
        save();
        QCOMPARE(bytesOf(QStringLiteral("level.lev")), saved);
        // Within a selection only.
        key(Qt::Key_R);
        drag(form.PaintBox, cell(0, 4), cell(4, 9), 2);
        item("ToolsApplyRules")->trigger();
        QCOMPARE(form.level().Cell(4, 4), 1);
        QCOMPARE(form.level().Cell(5, 4), 2);
        QCOMPARE(form.level().Cell(4, 8), 11);
        QCOMPARE(form.level().Cell(5, 8), 10);
    }

    // The terrain brush: painted with the pointer, the stroke ends as Apply Rules over its
    // reach of the painted level leaves it, whichever way it went; one step, undone to the
    // saved bytes.
    void terrainBrushStroke()
    {
        TMainForm& form = *MainForm;
        const QByteArray saved = fillAndSave();
        const std::vector<std::uint8_t> before = mapOf(form.level());
        key(Qt::Key_T);
        QCOMPARE(form.editor().state().Mode, TTerrainBrushTool::traits.mode);
        QCOMPARE(panel()->findChild<QComboBox*>("RulesTerrain")->currentText(), "ground");
        const int steps = form.editor().history().count();
        // Ground painted into the water, down and back up a column.
        move(form.PaintBox, cell(4, 7));
        QTest::mousePress(window(), Qt::LeftButton, {}, at(form.PaintBox, cell(4, 7)));
        for (int y : {8, 9, 10, 9, 10})
            QTest::mouseMove(window(), at(form.PaintBox, cell(4, y)));
        QTest::mouseRelease(window(), Qt::LeftButton, {}, at(form.PaintBox, cell(4, 10)));
        QCOMPARE(form.editor().history().count(), steps + 1);

        std::vector<std::uint8_t> painted = before;
        const std::vector<QPoint> cells{{4, 7}, {4, 8}, {4, 9}, {4, 10}};
        for (QPoint c : cells)
            painted[std::size_t(c.y()) * 1024 + std::size_t(c.x())] = 2;
        std::vector<std::uint8_t> mask;
        const TAutoTiler& tiler = form.editor().autoTiling().tiler();
        const QRect reach = TRulesStroke::reachOf(cells, tiler.reach(), mask);
        std::vector<std::uint8_t> out(mask.size());
        tiler.run(painted.data(), reach, out.data(), mask.data());
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const std::size_t i = std::size_t(y) * 1024 + std::size_t(x);
                const int expected =
                    reach.contains(x, y)
                        ? out[std::size_t(y - reach.top()) * std::size_t(reach.width()) +
                              std::size_t(x - reach.left())]
                        : before[i];
                QCOMPARE(int(form.level().Cell(x, y)), expected);
            }
        QCOMPARE(form.level().Cell(4, 8), 2);   // no ground above it is no top
        QCOMPARE(form.level().Cell(4, 11), 11); // water under the painted ground: a shore
        const std::vector<std::uint8_t> upward = mapOf(form.level());

        key(Qt::Key_Z, Qt::ControlModifier);
        save();
        QCOMPARE(bytesOf(QStringLiteral("level.lev")), saved);
        // The same cells painted the other way, in one fast movement.
        drag(form.PaintBox, cell(4, 10), cell(4, 7));
        QVERIFY(mapOf(form.level()) == upward);
    }

    // With Apply Rules While Painting on, a fill has the rules applied around it in its step.
    void rulesWhilePainting()
    {
        TMainForm& form = *MainForm;
        const QByteArray saved = fillAndSave();
        item("ToolsApplyRulesWhilePainting")->trigger();
        QVERIFY(form.editor().autoTiling().applyWhilePainting());
        const int steps = form.editor().history().count();
        key(Qt::Key_P);
        form.editor().state().CurrentTile = 2;
        drag(form.PaintBox, cell(12, 8), cell(13, 8));
        QCOMPARE(form.editor().history().count(), steps + 1);
        QCOMPARE(form.editor().history().undoText(), QStringLiteral("Fill Rectangle"));
        QCOMPARE(form.level().Cell(12, 8), 1); // ground with nothing above: a top
        // The brush too, its stroke one step.
        key(Qt::Key_B);
        drag(form.PaintBox, cell(3, 12), cell(5, 12));
        QCOMPARE(form.editor().history().count(), steps + 2);
        QCOMPARE(form.level().Cell(4, 12), 1); // water above is no ground: a top
        QCOMPARE(form.level().Cell(4, 13), 0); // no class of any rule
        key(Qt::Key_Z, Qt::ControlModifier);
        key(Qt::Key_Z, Qt::ControlModifier);
        save();
        QCOMPARE(bytesOf(QStringLiteral("level.lev")), saved);
    }

    // The marks and the count follow the cells.
    void unmatchedCells()
    {
        TMainForm& form = *MainForm;
        fillAndSave();
        item("ViewShowUnmatched")->trigger();
        auto* label = form.findChild<QLabel*>("StatusUnmatched");
        QVERIFY(label && label->isVisible());
        // The ground below its top row (3 rows of 10) matches no rule.
        std::vector<std::uint8_t> out(TTileMap::ByteCount);
        const TAutoTiler::TCounts counts = form.editor().autoTiling().tiler().run(
            form.level().Map().data(), QRect(0, 0, 1024, 1024), out.data());
        QCOMPARE(counts.unmatched, 30);
        QCOMPARE(label->text(), QStringLiteral("Unmatched: 30"));
        QVERIFY(form.editor().autoTiling().isUnmatched(0, 5));
        QVERIFY(!form.editor().autoTiling().isUnmatched(0, 4));
        key(Qt::Key_P);
        form.editor().state().CurrentTile = 10;
        drag(form.PaintBox, cell(0, 5), cell(0, 5));
        // The cell itself, and the ground below it, now a top.
        QCOMPARE(label->text(), QStringLiteral("Unmatched: 28"));
        QVERIFY(!form.editor().autoTiling().isUnmatched(0, 6));
        item("ViewShowUnmatched")->trigger();
        QVERIFY(!label->isVisible());
    }

    // A damaged file: the editor carries on without rules and says where it is damaged.
    void refusedFile()
    {
        m_session.close();
        QVERIFY(writeRules(json("{'rules': [{'name': 'x', 'pattern': ['lava'], 'tiles': 1}]}")));
        QVERIFY(m_session.open());
        TMainForm& form = *MainForm;
        QVERIFY(!form.editor().autoTiling().hasRules());
        QVERIFY2(
            form.editor().autoTiling().refusal().contains(
                "tiles.bmp.rules.json: rule 1 (\"x\"), pattern row 1, column 1: unknown class"),
            qPrintable(form.editor().autoTiling().refusal()));
        QVERIFY(panel()->findChild<QLabel*>("RulesFile")->text().contains("unknown class"));
        const int steps = form.editor().history().count();
        item("ToolsApplyRules")->trigger();
        QCOMPARE(form.editor().history().count(), steps);
    }

    // The panel: a rule disabled by its check box is out of force, its own undo brings it
    // back, Save writes the file, and a file changed on disk is read again.
    void panelEdits()
    {
        TMainForm& form = *MainForm;
        fillAndSave();
        TRulesPanel* rules = panel();
        QListWidget* list = rules->list();
        QCOMPARE(list->count(), 3);
        QVERIFY(list->item(1)->text().contains("top"));
        QVERIFY(list->item(1)->text().contains("[* !ground *]"));
        list->item(1)->setCheckState(Qt::Unchecked);
        QVERIFY(!form.editor().autoTiling().rules().rules[1].enabled);
        QVERIFY(rules->isModified());
        item("ToolsApplyRules")->trigger();
        QCOMPARE(form.level().Cell(3, 4), 2); // the top rule is out of force
        key(Qt::Key_Z, Qt::ControlModifier);  // the level's own undo
        QVERIFY(!form.editor().autoTiling().rules().rules[1].enabled);
        rules->findChild<QPushButton*>("RulesUndo")->click();
        QVERIFY(form.editor().autoTiling().rules().rules[1].enabled);
        QVERIFY(!rules->isModified());
        rules->findChild<QPushButton*>("RulesRedo")->click();
        rules->findChild<QPushButton*>("RulesSave")->click();
        QVERIFY(!rules->isModified());
        const TAutoTileRuleSet saved = LoadAutoTileRules(QStringLiteral("tiles.bmp.rules.json"));
        QVERIFY(saved.rules == form.editor().autoTiling().rules().rules);
        QVERIFY(!saved.rules[1].enabled);
        QVERIFY(m_session.dialogs->messages.isEmpty()); // its own save is no change from outside

        // Replaced on disk: read again.
        QVERIFY(writeRulesSafely(json("{'rules': [{'pattern': ['*'], 'tiles': 7}]}")));
        QTRY_COMPARE(list->count(), 1);
        QCOMPARE(form.editor().autoTiling().rules().rules.front().tiles.front().tile, 7);
        // Replaced while the panel holds edits: asked, and kept as the user answers.
        list->item(0)->setCheckState(Qt::Unchecked);
        m_session.dialogs->answer(MsgResult::No);
        QVERIFY(writeRulesSafely(json("{'rules': [{'pattern': ['*'], 'tiles': 8}]}")));
        QTRY_COMPARE(m_session.dialogs->messages.size(), 1);
        QVERIFY(!form.editor().autoTiling().rules().rules.front().enabled);
        QCOMPARE(form.editor().autoTiling().rules().rules.front().tiles.front().tile, 7);
        m_session.dialogs->answer(MsgResult::Yes);
        QVERIFY(writeRulesSafely(json("{'rules': [{'pattern': ['*'], 'tiles': 9}]}")));
        QTRY_COMPARE(form.editor().autoTiling().rules().rules.front().tiles.front().tile, 9);
        QVERIFY(!rules->isModified());
        // Edits not saved when the level closes (File > New, Open): asked; Cancel keeps the
        // level and the edits.
        list->item(0)->setCheckState(Qt::Unchecked);
        const qsizetype beforeNew = m_session.dialogs->messages.size();
        m_session.dialogs->answer(MsgResult::Cancel);
        key(Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(m_session.dialogs->messages.size(), beforeNew + 1);
        QVERIFY(m_session.dialogs->messages.last().text.startsWith(
            "Save the changes to the rules file"));
        QVERIFY(form.NewCancelled);
        QVERIFY(rules->isModified());
        // ... and when the window closes: Cancel keeps it open, No drops them.
        const qsizetype asked = m_session.dialogs->messages.size();
        m_session.dialogs->answer(MsgResult::Cancel);
        QVERIFY(!form.FormCloseQuery());
        QCOMPARE(m_session.dialogs->messages.size(), asked + 1);
        QVERIFY(m_session.dialogs->messages.last().text.startsWith(
            "Save the changes to the rules file"));
        m_session.dialogs->answer(MsgResult::No);
        QVERIFY(form.FormCloseQuery());
        QVERIFY(!rules->isModified());
    }

private:
    // As a safe save or a checkout replaces it: a new file renamed over the old one.
    static bool writeRulesSafely(const QByteArray& text)
    {
        QFile file(QStringLiteral("rules.new"));
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() &&
               (file.close(), true) && ::rename("rules.new", "tiles.bmp.rules.json") == 0;
    }
    static bool writeRules(const QByteArray& text)
    {
        QFile file(QStringLiteral("tiles.bmp.rules.json"));
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               file.write(text) == text.size();
    }
};

QTEST_MAIN(TestAutotile)
#include "tst_autotile.moc"
