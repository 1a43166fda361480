// A scripted message service that also lets a test act at the moment a message shows: look at
// what stands behind it on the screen, or change what the run reads after the clerk's answer.
#pragma once

#include "platform/FakeMessageService.h"
#include "platform/Services.h"

#include <functional>
#include <memory>

namespace wizardtest {

class WatchedMessages : public FakeMessageService {
public:
    // Runs before each message is recorded and answered, with its title and its lines joined by
    // a line break.
    std::function<void(const QString& title, const QString& text)> onShow;

    void notice(const QString& title, const QStringList& lines, Icon icon) override {
        if (onShow)
            onShow(title, lines.join(QLatin1Char('\n')));
        FakeMessageService::notice(title, lines, icon);
    }
    bool ask(const QString& title, const QStringList& lines, bool defaultYes, Icon icon) override {
        if (onShow)
            onShow(title, lines.join(QLatin1Char('\n')));
        return FakeMessageService::ask(title, lines, defaultYes, icon);
    }
};

// Puts a WatchedMessages in place of the process's message service for the life of the object,
// then the scripted service the test had before.
class WatchMessages {
public:
    explicit WatchMessages(FakeMessageService& previous) : m_previous(&previous) {
        Services::setMessages(m_watched);
    }
    ~WatchMessages() {
        // The test's own service stays owned by whoever installed it.
        Services::setMessages(std::shared_ptr<MessageService>(m_previous, [](MessageService*) {}));
    }
    WatchMessages(const WatchMessages&) = delete;
    WatchMessages& operator=(const WatchMessages&) = delete;

    WatchedMessages& operator*() { return *m_watched; }
    WatchedMessages* operator->() { return m_watched.get(); }

private:
    std::shared_ptr<WatchedMessages> m_watched = std::make_shared<WatchedMessages>();
    FakeMessageService* m_previous;
};

} // namespace wizardtest
