#include "platform/component/Component.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::component::TComponent;

// Writes its name into a shared log as it goes, so that the order of the frees can be read.
class Logged : public TComponent {
public:
    Logged(TComponent* owner, std::string name, std::vector<std::string>& log)
        : TComponent(owner), name_(std::move(name)), log_(log)
    {
    }
    ~Logged() override { log_.push_back(name_); }

private:
    std::string name_;
    std::vector<std::string>& log_;
};

TEST(Component, OwnerFreesWhatItOwnsLastMadeFirstAndDeepestFirst)
{
    std::vector<std::string> log;
    auto* owner = new Logged(nullptr, "owner", log);
    auto* first = new Logged(owner, "first", log);
    new Logged(first, "first's own", log);
    new Logged(owner, "second", log);
    new Logged(owner, "third", log);
    EXPECT_EQ(owner->Components().size(), 3u);
    EXPECT_EQ(first->Owner(), owner);
    delete owner;
    // The owner's destructor body runs first, then what it owns goes, newest first.
    EXPECT_EQ(log, (std::vector<std::string>{"owner", "third", "second", "first", "first's own"}));
}

TEST(Component, OneFreedFirstLeavesItsOwnersList)
{
    std::vector<std::string> log;
    {
        Logged owner(nullptr, "owner", log);
        auto* first = new Logged(&owner, "first", log);
        auto* second = new Logged(&owner, "second", log);
        auto* third = new Logged(&owner, "third", log);
        delete second;
        EXPECT_EQ(owner.Components(), (std::vector<TComponent*>{first, third}));
        delete first;
        EXPECT_EQ(owner.Components(), (std::vector<TComponent*>{third}));
    }
    // The owner frees only the one still on its list.
    EXPECT_EQ(log, (std::vector<std::string>{"second", "first", "owner", "third"}));
}

// A component that frees its owner as it goes, as a client may free the window that made it.
class FreesItsOwner : public Logged {
public:
    FreesItsOwner(TComponent* owner, std::string name, std::vector<std::string>& log)
        : Logged(owner, std::move(name), log)
    {
    }
    ~FreesItsOwner() override { delete Owner(); }
};

TEST(Component, OneWhoseDestructorFreesItsOwnerIsFreedOnce)
{
    std::vector<std::string> log;
    auto* top = new Logged(nullptr, "top", log);
    auto* owner = new Logged(top, "owner", log);
    new Logged(owner, "older sibling", log);
    auto* freer = new FreesItsOwner(owner, "freer", log);
    new Logged(owner, "younger sibling", log);
    delete freer;
    // The owner no longer held it, so it freed only the two siblings (and left its own owner).
    EXPECT_EQ(log, (std::vector<std::string>{"owner", "younger sibling", "older sibling", "freer"}));
    EXPECT_TRUE(top->Components().empty());
    delete top;
    EXPECT_EQ(log.back(), "top");
    EXPECT_EQ(log.size(), 5u);
}

TEST(Component, OneMadeWithoutAnOwnerHasNone)
{
    TComponent alone;
    EXPECT_EQ(alone.Owner(), nullptr);
    EXPECT_TRUE(alone.Components().empty());
}

} // namespace
