// A box whose text is selected when it takes the focus: whatever the clerk types after the click,
// however soon, replaces the text and keeps its order.
#include "startup/SelectAllText.h"

#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

enum class Kind { LineEdit, ComboBox, SpinBox };

// One row of the parameter table: label names the generated test, and shown is the whole text
// expected after typing, before the extra 0 is added.
struct BoxCase {
    const char* label;
    Kind kind;
    const char* typed; // keys, or an input method's text when composed is set
    bool composed;
    int pauseMs; // before each key
    const char* shown;
};

class SelectAllTextTyping : public ::testing::TestWithParam<BoxCase> {};

TEST_P(SelectAllTextTyping, TheFirstKeyReplacesTheTextAndEveryKeyStays) {
    const BoxCase& c = GetParam();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QLineEdit(&window); // the focus starts here
    layout->addWidget(before);
    QWidget* box = nullptr;
    // Reads the text as the box displays it, so a spin box is checked by its displayed text and
    // not by its value.
    std::function<QString()> text;
    switch (c.kind) {
    case Kind::LineEdit: {
        auto* edit = new QLineEdit(QStringLiteral("홍길동"), &window);
        text = [edit] { return edit->text(); };
        box = edit;
        break;
    }
    case Kind::ComboBox: {
        auto* combo = new QComboBox(&window);
        combo->setEditable(true);
        combo->setEditText(QStringLiteral("40011"));
        text = [combo] { return combo->currentText(); };
        box = combo;
        break;
    }
    case Kind::SpinBox: {
        auto* spin = new QSpinBox(&window);
        spin->setRange(0, 9999);
        spin->setValue(345);
        text = [spin] { return spin->text(); };
        box = spin;
        break;
    }
    }
    layout->addWidget(box);
    // Installed before the window is shown and before the box has the focus, because the selection
    // has to happen when the click below gives it the focus.
    modGlobal::SelectAllTextOnFocus(box);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The focus is put on the other box first and events are allowed to settle, so the click below
    // is a real change of focus into the box.
    before->setFocus();
    QTest::qWait(20);

    // Clicks the focus proxy when the box has one and the box itself otherwise, at the centre of
    // the box's own rectangle.
    QTest::mouseClick(box->focusProxy() ? box->focusProxy() : box, Qt::LeftButton, {},
                      box->rect().center());
    if (c.composed) {
        if (c.pauseMs)
            QTest::qWait(c.pauseMs);
        QInputMethodEvent commit;
        commit.setCommitString(QString::fromUtf8(c.typed));
        // The commit string goes to whichever widget holds the focus after the click, the way an
        // input method would deliver finished text.
        QApplication::sendEvent(QApplication::focusWidget(), &commit);
    } else {
        for (const char key : std::string(c.typed)) {
            if (c.pauseMs)
                QTest::qWait(c.pauseMs);
            // Each key goes to the current focus widget. With pauseMs set, anything the click left
            // pending gets time to run between keys, so a late select-all would show up as lost
            // characters.
            QTest::keyClick(QApplication::focusWidget(), key);
        }
    }
    QTest::qWait(50); // a selection still waiting would come now
    EXPECT_EQ(text().toStdString(), c.shown) << c.label;
    // Nothing left selected for the next key to replace.
    QTest::keyClick(QApplication::focusWidget(), '0');
    EXPECT_EQ(text().toStdString(), std::string(c.shown) + "0") << c.label;
}

// Each kind of box is typed both at once and with pauses, and each label becomes the generated
// test's name.
INSTANTIATE_TEST_SUITE_P(
    Boxes, SelectAllTextTyping,
    ::testing::Values(BoxCase{"line_edit_at_once", Kind::LineEdit, "12", false, 0, "12"},
                      BoxCase{"line_edit_apart", Kind::LineEdit, "12", false, 150, "12"},
                      BoxCase{"combo_at_once", Kind::ComboBox, "40030", false, 0, "40030"},
                      BoxCase{"combo_apart", Kind::ComboBox, "40030", false, 150, "40030"},
                      BoxCase{"spin_at_once", Kind::SpinBox, "12", false, 0, "12"},
                      BoxCase{"spin_apart", Kind::SpinBox, "12", false, 150, "12"},
                      BoxCase{"input_method_at_once", Kind::LineEdit, "김", true, 0, "김"},
                      BoxCase{"input_method_apart", Kind::LineEdit, "김", true, 150, "김"}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.label); });

} // namespace
