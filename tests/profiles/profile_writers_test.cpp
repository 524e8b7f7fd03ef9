// Writers of one profile folder at the same moment, as the window's apply worker and another
// save meet: they take turns, and after every round the list names a whole profile file and the
// folder holds just the two.

#include <gtest/gtest.h>

#include <barrier>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"
#include "vx7/profiles/profile_store.h"

namespace vx7 {
namespace {

TEST(ProfileWriters, SavesAtTheSameMomentTakeTurns)
{
    constexpr int kWriters = 3;
    constexpr int kRounds = 15;
    test::ScratchFolder data;
    for (int round = 0; round < kRounds; ++round) {
        std::barrier start(kWriters);
        std::vector<int> saved(kWriters, -1);
        std::vector<std::thread> writers;
        for (int w = 0; w < kWriters; ++w) {
            writers.emplace_back([&, w] {
                ProfileRecord record = StartupProfile();
                record.name = u"Writer " + std::u16string(1, static_cast<char16_t>(u'A' + w));
                start.arrive_and_wait();
                saved[static_cast<std::size_t>(w)] = SaveProfileFiles(record, data.Path());
            });
        }
        for (std::thread& writer : writers) writer.join();
        EXPECT_EQ(saved, std::vector<int>(kWriters, 1)) << "round " << round;
        ASSERT_EQ(test::StoreDisagreement(data.Path()), "") << "round " << round;
    }
}

}  // namespace
}  // namespace vx7
