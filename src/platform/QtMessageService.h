#pragma once

#include "MessageService.h"

class QWidget;

// Shows real message boxes, modal over the active window.
class QtMessageService : public MessageService {
public:
    void notice(const QString& title, const QStringList& lines, Icon icon) override;
    bool ask(const QString& title, const QStringList& lines, bool defaultYes, Icon icon) override;
};
