#pragma once

#include "Clock.h"
#include "MessageService.h"

#include <memory>

// The message service and the clock of the process. Without an installed one, messages go to
// real message boxes (nothing when there is no widget application) and the clock is the system's.
class Services {
public:
    static MessageService& messages();
    static void setMessages(std::shared_ptr<MessageService> impl);

    static const Clock& clock();
    static void setClock(std::shared_ptr<Clock> impl);
};
