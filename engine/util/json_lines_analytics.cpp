/*
 * Turns each analytics event into one line of JSON and appends it to a file in the data folder.
 * Report takes the time from the stored clock, has FormatLine build the text, then opens, checks,
 * writes and closes the file, so no descriptor outlives the call. A failed open, check or write is
 * logged and ends it.
 */
#include "engine/util/json_lines_analytics.hpp"

#include "engine/core/log.hpp"
#include "engine/util/storage_sync.hpp"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace Engine {
namespace {

bool IsRewardEvent(AnalyticsEventKind kind) {
    return kind == AnalyticsEventKind::RewardVideoStarted ||
           kind == AnalyticsEventKind::RewardVideoRewardReceived;
}

} // namespace

// An empty clock is replaced here because calling an empty std::function throws, and Report calls
// it unchecked.
JsonLinesAnalytics::JsonLinesAnalytics(const std::filesystem::path& dataDir, ClockFunction now)
    : _file(dataDir / fileName), _now(now ? std::move(now) : ClockFunction(&std::chrono::system_clock::now)) {
}

std::string JsonLinesAnalytics::FormatTimestamp(std::chrono::system_clock::time_point time) {
    // The calendar from the clock's own days: the C library's would read the time-zone file first.
    const auto milliseconds = std::chrono::floor<std::chrono::milliseconds>(time);
    // Floor rounds down even before 1970, so the time of day is never negative: -1 ms gives day -1
    // and 23:59:59.999.
    const auto days = std::chrono::floor<std::chrono::days>(milliseconds);
    const std::chrono::year_month_day date{days};
    const std::chrono::hh_mm_ss<std::chrono::milliseconds> clock{milliseconds - days};
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", static_cast<int>(date.year()),
                       static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                       clock.hours().count(), clock.minutes().count(), clock.seconds().count(),
                       clock.subseconds().count());
}

std::string JsonLinesAnalytics::FormatLine(const AnalyticsEvent& event,
                                           std::chrono::system_clock::time_point time) {
    // The ordered variant keeps keys in insertion order; plain json would sort them.
    nlohmann::ordered_json line;
    line["timestamp"] = FormatTimestamp(time);
    line["event"] = AnalyticsEventKindName(event.kind);
    line["level"] = event.level;
    if (IsRewardEvent(event.kind)) {
        line["placement"] = event.placement;
    }
    // Replacing bad UTF-8 keeps one odd level text from failing the whole report.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void JsonLinesAnalytics::Report(const AnalyticsEvent& event) {
    const std::string line = FormatLine(event, _now()) + "\n";
    // Not checked: if the folder could not be made, the open below fails and logs it.
    std::error_code error;
    std::filesystem::create_directories(_file.parent_path(), error);
    // O_NONBLOCK: opening a FIFO would wait for a reader and stop the game; only a file is written.
    const int fd =
        ::open(_file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
    if (fd < 0) {
        Log::Error("Could not write analytics to {}: {}", _file.string(), std::strerror(errno));
        return;
    }
    struct stat info {};
    // Asks the open descriptor, not the path, so the answer is about the file being written. A
    // FIFO without a reader already failed to open (ENXIO); one with a reader is turned away here.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        Log::Error("Could not write analytics to {}: it is not a regular file", _file.string());
        return;
    }
    const ssize_t written = ::write(fd, line.data(), line.size());
    // Saved at once, since close may change errno.
    const int writeError = errno;
    ::close(fd);
    if (written != static_cast<ssize_t>(line.size())) {
        Log::Error("Could not write analytics to {}: {}", _file.string(),
                   written < 0 ? std::strerror(writeError) : "short write");
        return;
    }
    StorageSync::Written();
}

} // namespace Engine
