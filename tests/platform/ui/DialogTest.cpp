#include "platform/ui/Dialog.h"
#include "platform/ui/ModalResult.h"

#include <QCloseEvent>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

using platform::ui::Dialog;

// Counts the life events a storage would see.
struct Observed {
    explicit Observed(Dialog& dialog)
    {
        QObject::connect(&dialog, &Dialog::Shown, [this] { ++shown; });
        QObject::connect(&dialog, &Dialog::Closed, [this] { ++closed; });
    }
    int shown = 0;
    int closed = 0;
};

// Runs ShowModal and ends the showing from inside its loop.
int ShowModalAndThen(Dialog& dialog, std::function<void()> end)
{
    QTimer::singleShot(0, &dialog, std::move(end));
    return dialog.ShowModal();
}

TEST(Dialog, EveryWayOfEndingAModalShowingClosesOnce)
{
    struct Case {
        const char* name;
        std::function<void(Dialog&)> end;
        int result;
    } cases[] = {
        {"ok", [](Dialog& d) { d.done(platform::ui::mrOk); }, platform::ui::mrOk},
        {"cancel", [](Dialog& d) { d.done(platform::ui::mrCancel); }, platform::ui::mrCancel},
        {"escape", [](Dialog& d) { d.reject(); }, platform::ui::mrCancel},
        {"close box", [](Dialog& d) { d.close(); }, platform::ui::mrCancel},
    };
    for (const Case& c : cases) {
        Dialog dialog;
        Observed observed(dialog);
        int result = ShowModalAndThen(dialog, [&] { c.end(dialog); });
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(observed.shown, 1) << c.name;
        EXPECT_EQ(observed.closed, 1) << c.name;
        EXPECT_FALSE(dialog.isVisible()) << c.name;
    }
}

TEST(Dialog, ClosingAHiddenDialogStillCloses)
{
    Dialog dialog;
    Observed observed(dialog);
    dialog.ShowOffScreen();
    EXPECT_EQ(observed.shown, 1);
    EXPECT_EQ(observed.closed, 0);
    EXPECT_FALSE(dialog.isVisible());
    dialog.close();
    EXPECT_EQ(observed.closed, 1);
}

TEST(Dialog, DestroyingIsAnnounced)
{
    bool announced = false;
    {
        Dialog dialog;
        QObject::connect(&dialog, &Dialog::Destroying, [&] { announced = true; });
    }
    EXPECT_TRUE(announced);
}

TEST(Dialog, CentredOnFirstShowOnlyWhenAskedSo)
{
    Dialog dialog(nullptr, Dialog::Centering::FirstShow);
    dialog.resize(200, 100);
    dialog.ShowOffScreen();
    QPoint centred = dialog.pos();
    dialog.move(centred + QPoint(30, 40));
    dialog.ShowOffScreen();
    EXPECT_EQ(dialog.pos(), centred + QPoint(30, 40));

    Dialog always;
    always.resize(200, 100);
    always.ShowOffScreen();
    QPoint first = always.pos();
    always.move(first + QPoint(30, 40));
    always.ShowOffScreen();
    EXPECT_EQ(always.pos(), first);
}

} // namespace
