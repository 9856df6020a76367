// Fields bound by their own spelled names: each to its component whatever the order of
// the list; a name the layout lacks stops the binding there, naming it.
#include "app/StoredBindings.h"

#include <gtest/gtest.h>

namespace dcs {
namespace {

TComponent* Child(TComponent& AOwner, const std::string& AName)
{
    auto* c = new TComponent(&AOwner);
    c->SetName(AName);
    return c;
}

TEST(StoredBindings, EachFieldTakesTheComponentOfItsOwnName)
{
    TComponent root(nullptr);
    TComponent* const made[] = {Child(root, "first"), Child(root, "second"), Child(root, "third")};
    TComponent *third = nullptr, *first = nullptr, *second = nullptr;
    DCS_BIND_STORED_FIELDS(root, third, first, second);
    EXPECT_EQ(first, made[0]);
    EXPECT_EQ(second, made[1]);
    EXPECT_EQ(third, made[2]);

    TComponent *a = nullptr, *b = nullptr, *c = nullptr;
    try {
        BindStoredFields(root, "first, missing, second", a, b, c);
        ADD_FAILURE() << "a missing name bound";
    } catch (const EComponentError& e) {
        EXPECT_NE(std::string(e.what()).find("missing"), std::string::npos) << e.what();
    }
    EXPECT_EQ(a, made[0]);
    EXPECT_EQ(c, nullptr);
}

}  // namespace
}  // namespace dcs
