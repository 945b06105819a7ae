#include "EraserTool.h"
#include "ToolRegistry.h"

#include <QTest>

// What the registry tells of each mode: the tools that paint with the current tile (to which the
// eyedropper hands back) and the one-shot tools (which hand back to the tool before them) are
// those they were before the tools declared it themselves.
class ToolRegistryTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void modes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("tool");
        QTest::addColumn<bool>("tileTool");
        QTest::addColumn<bool>("oneShot");
        QTest::newRow("none") << int(emNone) << true << false << false;
        QTest::newRow("put tile") << int(emPutTile) << true << true << false;
        QTest::newRow("put object") << int(emPutObject) << true << false << false;
        QTest::newRow("delete object") << int(emDeleteObject) << true << false << false;
        QTest::newRow("4") << 4 << false << false << false;
        QTest::newRow("idle") << int(emIdle) << false << false << false;
        QTest::newRow("rectangle fill") << int(emRectangleFill) << true << true << false;
        QTest::newRow("flood fill") << int(emFloodFill) << true << true << false;
        QTest::newRow("eyedropper") << int(emEyedropper) << true << false << true;
        QTest::newRow("rectangle select") << int(emRectangleSelect) << true << false << false;
        QTest::newRow("move objects") << int(emMoveObjects) << true << false << false;
        QTest::newRow("paste") << int(emPaste) << true << false << true;
        QTest::newRow("eraser") << int(TEraserTool::traits.mode) << true << false << false;
    }
    void modes()
    {
        QFETCH(int, mode);
        const TToolTraits* traits = ToolTraitsOf(mode);
        QTEST(traits != nullptr, "tool");
        if (traits)
            QCOMPARE(int(traits->mode), mode);
        QTEST(isTileMode(mode), "tileTool");
        QTEST(isOneShot(mode), "oneShot");
    }

    // Each registered tool has a mode of its own, and a tool of the menu a name and a key.
    void registeredTools()
    {
        QList<int> modes;
        for (const TToolEntry& tool : RegisteredTools()) {
            QVERIFY(!modes.contains(tool.traits.mode));
            modes << tool.traits.mode;
            if (tool.traits.caption) {
                QVERIFY(tool.traits.name);
                QVERIFY(tool.traits.key);
            }
        }
    }
};

QTEST_MAIN(ToolRegistryTest)
#include "tst_ToolRegistry.moc"
