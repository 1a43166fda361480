#pragma once

#include <memory>

// One process-wide, replaceable implementation of an interface: the message service, the clock
// and each modal dialog that another class opens. The host installs the real ones; tests install
// fakes.
template <class T> class ServiceSlot {
public:
    static T* get() { return holder().get(); }
    static std::shared_ptr<T> shared() { return holder(); }
    static void set(std::shared_ptr<T> impl) { holder() = std::move(impl); }

private:
    static std::shared_ptr<T>& holder() {
        static std::shared_ptr<T> impl;
        return impl;
    }
};
