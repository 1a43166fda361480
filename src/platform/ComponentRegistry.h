/*
 * Keeps one process-wide table from an id to a factory and the interface type it was registered
 * under. create looks the id up, requires the requested type to be exactly the registered one, and
 * casts the type-erased pointer back. Registering an id again replaces its earlier entry, and
 * unregisterComponent or clear make later creates fail.
 */
#pragma once

#include "EdiError.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <typeindex>

// Outside components that the module creates by name ("prjDovrik.clsDovrik", ...). Creating one
// that nobody registered fails with ComponentError, as a component missing from the machine does.
class ComponentRegistry {
public:
    template <class I>
    static void registerComponent(const QString& progId, std::function<std::shared_ptr<I>()> make) {
        // The factory's result is stored as shared_ptr<void>; the type_index stored beside it lets
        // create refuse a request for any other interface before casting back.
        entries().insert(progId, Entry{std::type_index(typeid(I)), [make]() {
                                           return std::static_pointer_cast<void>(make());
                                       }});
    }

    template <class I> static std::shared_ptr<I> create(const QString& progId) {
        auto it = entries().constFind(progId);
        if (it == entries().constEnd() || it->type != std::type_index(typeid(I)) || !it->make)
            throw ComponentError(QStringLiteral("구성 요소를 만들 수 없습니다: %1").arg(progId));
        std::shared_ptr<I> made = std::static_pointer_cast<I>(it->make());
        // A factory that returns null fails the same way as an id nobody registered.
        if (!made)
            throw ComponentError(QStringLiteral("구성 요소를 만들 수 없습니다: %1").arg(progId));
        return made;
    }

    static bool isRegistered(const QString& progId) { return entries().contains(progId); }
    static void unregisterComponent(const QString& progId) { entries().remove(progId); }
    static void clear() { entries().clear(); }

private:
    struct Entry {
        std::type_index type = std::type_index(typeid(void));
        std::function<std::shared_ptr<void>()> make;
    };
    static QHash<QString, Entry>& entries() {
        static QHash<QString, Entry> e;
        return e;
    }
};
