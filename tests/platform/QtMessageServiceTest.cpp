/*
 * Checks that the message service builds Qt message boxes with Korean button texts, the requested
 * default and escape buttons, the title, the lines joined by newlines and the icon, and that a
 * shown box hands back the clerk's answer. The first two tests inspect boxes from the factory
 * functions without showing them. The third shows them through ask and notice, and pressWhenShown
 * queues a press that runs inside each box's modal loop. Each press must be queued before the call
 * that shows the box, because that call blocks until the box closes.
 */
#include "platform/QtMessageService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Sorted so that the comparison does not depend on the order in which Qt lays the buttons out.
QStringList buttonTexts(const QMessageBox& box) {
    QStringList texts;
    for (QAbstractButton* b : box.buttons())
        texts << b->text();
    texts.sort();
    return texts;
}

// Presses the button with the given text in the message box once its modal loop runs.
void pressWhenShown(const QString& text) {
    // A zero-delay timer fires only once an event loop runs, which here is the modal loop of the
    // box the next call opens, so the press lands on that box.
    QTimer::singleShot(0, qApp, [text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* b : box->buttons())
            if (b->text() == text)
                return b->click();
        // When no button has the text, closing the box with -1 ends its modal loop, so the test
        // fails instead of hanging.
        box->done(-1);
        FAIL() << "no button " << text.toStdString();
    });
}

} // namespace

TEST(QtMessageBoxes, QuestionsAnswerInKoreanWithTheirDefault) {
    // Both defaults are tried; the escape button is expected to be No in either case.
    for (const bool defaultYes : {true, false}) {
        SCOPED_TRACE(defaultYes);
        const auto box =
            QtMessageService::MakeQuestionBox(QStringLiteral("작성자 정보 설정"),
                                              {QStringLiteral("요양기관이 맞다면 [예]를,"),
                                               QStringLiteral("[아니오]를 선택하십시오.")},
                                              defaultYes, MessageService::Icon::Question);
        EXPECT_EQ(buttonTexts(*box), (QStringList{QStringLiteral("아니오"), QStringLiteral("예")}));
        EXPECT_EQ(box->button(QMessageBox::Yes)->text(), QStringLiteral("예"));
        EXPECT_EQ(box->button(QMessageBox::No)->text(), QStringLiteral("아니오"));
        EXPECT_EQ(box->defaultButton(),
                  box->button(defaultYes ? QMessageBox::Yes : QMessageBox::No));
        EXPECT_EQ(box->escapeButton(), box->button(QMessageBox::No));
        EXPECT_EQ(box->windowTitle(), QStringLiteral("작성자 정보 설정"));
        EXPECT_EQ(box->text(),
                  QStringLiteral("요양기관이 맞다면 [예]를,\n[아니오]를 선택하십시오."));
        EXPECT_EQ(box->icon(), QMessageBox::Question);
    }
}

TEST(QtMessageBoxes, NoticesAcknowledgeWithOneKoreanButton) {
    const auto box = QtMessageService::MakeNoticeBox(
        QStringLiteral("환경 설정"), {QStringLiteral("한 줄")}, MessageService::Icon::Warning);
    EXPECT_EQ(buttonTexts(*box), QStringList{QStringLiteral("확인")});
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
}

TEST(QtMessageBoxes, TheShownBoxesReturnTheClerksAnswer) {
    QtMessageService messages;
    pressWhenShown(QStringLiteral("예"));
    EXPECT_TRUE(messages.ask(QStringLiteral("t"), {QStringLiteral("q")}, false,
                             MessageService::Icon::Question));
    pressWhenShown(QStringLiteral("아니오"));
    EXPECT_FALSE(messages.ask(QStringLiteral("t"), {QStringLiteral("q")}, true,
                              MessageService::Icon::Question));
    pressWhenShown(QStringLiteral("확인"));
    messages.notice(QStringLiteral("t"), {QStringLiteral("n")}, MessageService::Icon::Information);
}
