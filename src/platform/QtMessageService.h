#pragma once

#include "MessageService.h"

#include <memory>

class QMessageBox;
class QWidget;

// Shows real message boxes, modal over the active window. Their buttons speak Korean, as the
// messages that name them do ("[예]를 ... [아니오]를 선택하십시오.").
class QtMessageService : public MessageService {
public:
    void notice(const QString& title, const QStringList& lines, Icon icon) override;
    bool ask(const QString& title, const QStringList& lines, bool defaultYes, Icon icon) override;

    // The boxes as notice and ask show them, built but not shown: a notice with "확인", a
    // question with "예" and "아니오" whose default is the given answer and whose Esc answers No.
    static std::unique_ptr<QMessageBox> MakeNoticeBox(const QString& title,
                                                      const QStringList& lines, Icon icon,
                                                      QWidget* parent = nullptr);
    static std::unique_ptr<QMessageBox> MakeQuestionBox(const QString& title,
                                                        const QStringList& lines, bool defaultYes,
                                                        Icon icon, QWidget* parent = nullptr);
};
