/*
 * Checks three things: a folder and a file name are joined with exactly one separator, the
 * component folder follows the temporary home, and the registry creates only names that are
 * registered at the time of the call.
 */
#include "platform/ComponentHome.h"
#include "platform/ComponentRegistry.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST(ComponentHome, PathRuleNeverDoublesTheSeparator) {
    EXPECT_EQ(ComponentHome::pathOf("/opt/edi", "MAININIT.INI"),
              QStringLiteral("/opt/edi/MAININIT.INI"));
    EXPECT_EQ(ComponentHome::pathOf("/", "MAININIT.INI"), QStringLiteral("/MAININIT.INI"));
    EXPECT_EQ(ComponentHome::pathOf("/opt/edi/", "x"), QStringLiteral("/opt/edi/x"));
    // While home is in scope, folder() is expected to return its path.
    TempHome home;
    EXPECT_EQ(ComponentHome::folder(), home.path());
}

namespace {
struct Greeter {
    virtual ~Greeter() = default;
    virtual QString hello() = 0;
};
struct FakeGreeter : Greeter {
    QString hello() override { return QStringLiteral("hi"); }
};
} // namespace

TEST(ComponentRegistry, CreatesOnlyRegisteredComponents) {
    EXPECT_THROW(ComponentRegistry::create<Greeter>("prjX.clsGreeter"), ComponentError);
    ComponentRegistry::registerComponent<Greeter>("prjX.clsGreeter",
                                                  [] { return std::make_shared<FakeGreeter>(); });
    EXPECT_EQ(ComponentRegistry::create<Greeter>("prjX.clsGreeter")->hello(), QStringLiteral("hi"));
    // Creation is expected to throw again after unregistering, so the name registered here does
    // not carry into later tests.
    ComponentRegistry::unregisterComponent("prjX.clsGreeter");
    EXPECT_THROW(ComponentRegistry::create<Greeter>("prjX.clsGreeter"), ComponentError);
}
