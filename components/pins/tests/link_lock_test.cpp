// The link lock's own promises: work handed over during a link change waits for the end
// of the change, also when its lock is given up for a send meanwhile, waits first; and a
// link's claim for a cut, taken again by the thread that holds it, is given back only by
// the outer claim.
#include "components/pins/PNLinkLock.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace dcs {
namespace {

TEST(LinkLock, WorkHandedOverRunsOnceTheOutermostChangeEndsWaitsFirst)
{
    std::string ran;
    {
        TPNLinkSection change;
        AfterLinkChange([&] { ran += "work "; });
        {
            // A send out of the change: a section opened and ended meanwhile does not run
            // what it is handed, nor what the change had.
            TPNLinkUnlock send;
            {
                TPNLinkSection inner;
                AfterLinkChange([&] { ran += "inner "; });
            }
            EXPECT_EQ(ran, "");
        }
        WaitAfterLinkChange([&] { ran += "wait "; });
        EXPECT_EQ(ran, "");
    }
    EXPECT_EQ(ran, "wait work inner ");
    // Outside any change, at once.
    AfterLinkChange([&] { ran += "now"; });
    EXPECT_EQ(ran, "wait work inner now");
}

TEST(LinkFlight, AClaimTakenAgainIsGivenBackByTheOuterOneOnly)
{
    TPNFlightRef flight = TPNLinkFlight::Create();
    auto deliversElsewhere = [&] {
        bool delivered = false;
        std::thread([&] { delivered = bool(TPNFlightDelivery(flight.get())); }).join();
        return delivered;
    };
    {
        TPNLinkQuiet outer(flight);
        ASSERT_TRUE(outer);
        {
            TPNLinkQuiet inner(flight);
            EXPECT_TRUE(inner);
            EXPECT_TRUE(TPNFlightDelivery(flight.get()));  // the claiming thread's own
        }
        EXPECT_FALSE(deliversElsewhere());
    }
    EXPECT_TRUE(deliversElsewhere());
    flight->Close();
    EXPECT_FALSE(deliversElsewhere());
}

}  // namespace
}  // namespace dcs
