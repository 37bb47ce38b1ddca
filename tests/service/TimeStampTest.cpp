/*
 * Checks the conversions between Unix millisecond stamps, clock time points and local date-times,
 * and that a program record turns its stamp into a creation time. The local conversions depend on
 * the process's time zone, so each test whose expected hours depend on it holds an InZone object
 * for its whole body. That object changes the TZ environment variable, which the whole process
 * shares, so these tests cannot run side by side in threads of one process.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "service/Program.h"
#include "service/TimeStamp.h"

namespace furnish {
namespace {

// Runs a test in one time zone and puts the process's zone back afterwards.
class InZone {
public:
    explicit InZone(const char* zone) {
        // The old value is copied before setenv runs, because the pointer from getenv may refer to
        // storage that the change overwrites.
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", zone, 1);
        // The C library keeps its own zone data, so tzset makes it read TZ again, here and after
        // the restore.
        tzset();
    }
    ~InZone() {
        if (old_)
            setenv("TZ", old_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Empty means TZ was not set at all. The destructor then removes the variable, since a TZ set
    // to an empty string is a different setting from none.
    std::optional<std::string> old_;
};

TEST(TimeStampTest, GetTimeStampTruncatesToWholeSeconds) {
    using namespace std::chrono;
    const system_clock::time_point epoch{};
    EXPECT_EQ(TimeStamp::GetTimeStamp(epoch + milliseconds(1999)), 1000);
    EXPECT_EQ(TimeStamp::GetTimeStamp(epoch), 0);
    // -1500 ms is -1.5 s. Cutting toward zero gives -1 s, so -1000, where rounding down would give
    // -2000.
    EXPECT_EQ(TimeStamp::GetTimeStamp(epoch - milliseconds(1500)), -1000);  // toward zero
    EXPECT_EQ(TimeStamp::GetTimeStamp(epoch + seconds(1798761600)), 1798761600000);
}

TEST(TimeStampTest, EpochRoundTripsInTheLocalZone) {
    InZone zone("Asia/Shanghai");
    ToolboxResult<LocalDateTime> epoch = TimeStamp::StampToDateTime("0");
    ASSERT_TRUE(epoch);
    // Shanghai is eight hours ahead of UTC, so stamp 0 reads as 08:00 on the first day.
    EXPECT_EQ(epoch.Value(), (LocalDateTime{1970, 1, 1, 8, 0, 0, 0}));
    EXPECT_EQ(TimeStamp::DateTimeToStamp(epoch.Value()).Value(), "0");
    EXPECT_EQ(TimeStamp::GetTimeStamp(epoch.Value()).Value(), 0);
}

// A zone with daylight saving: a summer stamp reads back as summer time (UTC+2), a winter one
// as UTC+1, and both convert back to the same stamp.
TEST(TimeStampTest, DaylightSavingIsAppliedByTheDate) {
    InZone zone("Europe/Berlin");
    struct Case {
        const char* stamp;
        LocalDateTime local;
    };
    // The last two rows lie before the epoch. Stamp -1 is 00:59:59 with 999 ms, so the
    // milliseconds stay within 0 to 999 and the second is rounded down, unlike GetTimeStamp on a
    // time point.
    const Case cases[] = {
        {"1782900000000", {2026, 7, 1, 12, 0, 0, 0}},    // 2026-07-01 10:00 UTC
        {"1767265200123", {2026, 1, 1, 12, 0, 0, 123}},  // 2026-01-01 11:00:00.123 UTC
        {"-1000", {1970, 1, 1, 0, 59, 59, 0}},
        {"-1", {1970, 1, 1, 0, 59, 59, 999}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stamp);
        ToolboxResult<LocalDateTime> local = TimeStamp::StampToDateTime(c.stamp);
        ASSERT_TRUE(local);
        EXPECT_EQ(local.Value(), c.local);
        EXPECT_EQ(TimeStamp::DateTimeToStamp(c.local).Value(), c.stamp);
    }
    // DateTimeToStamp keeps the milliseconds, but GetTimeStamp drops them: 12:00:00.999 gives the
    // same number as 12:00:00.000.
    EXPECT_EQ(TimeStamp::GetTimeStamp(LocalDateTime{2026, 7, 1, 12, 0, 0, 999}).Value(), 1782900000000);
}

TEST(TimeStampTest, RefusesWhatIsNotAStamp) {
    using Kind = ToolboxError::Kind;
    // The two kinds separate text that is not a whole number from a number that is too large.
    // 922337203685478 fits in 64 bits as milliseconds, but times 10000 it is 9223372036854780000,
    // just over the limit of 9223372036854775807.
    const std::pair<const char*, Kind> cases[] = {
        {"", Kind::NotANumber},
        {"12a", Kind::NotANumber},
        {" 12", Kind::NotANumber},
        {"1.5", Kind::NotANumber},
        {"-", Kind::NotANumber},
        {"99999999999999999999", Kind::OutOfRange},
        {"922337203685478", Kind::OutOfRange},  // beyond a 64-bit count of 100 ns ticks
    };
    for (const auto& [text, kind] : cases) {
        SCOPED_TRACE(text);
        ToolboxResult<LocalDateTime> local = TimeStamp::StampToDateTime(text);
        ASSERT_FALSE(local);
        EXPECT_EQ(local.Error().kind, kind);
    }
    // A leading plus sign is accepted, though a leading space is not.
    EXPECT_TRUE(TimeStamp::StampToDateTime("+1000"));
    EXPECT_FALSE(TimeStamp::DateTimeToStamp(LocalDateTime{2026, 13, 1, 0, 0, 0, 0}));
}

TEST(TimeStampTest, ProgramReadsItsCreationTime) {
    InZone zone("UTC");
    ToolboxResult<Program> program = Program::Make("7", "方案01012026120000", "1767268800000");
    ASSERT_TRUE(program);
    EXPECT_EQ(program->ID, "7");
    EXPECT_EQ(program->CreateTime, (LocalDateTime{2026, 1, 1, 12, 0, 0, 0}));
    EXPECT_TRUE(program->Detial.empty());
    // A stamp that cannot be read makes the whole record fail, so no program exists with a made-up
    // creation time.
    EXPECT_FALSE(Program::Make("7", "x", "yesterday"));
}

}  // namespace
}  // namespace furnish
