/*
 * Builds and records the boot line, once per process. localTime splits an instant into local
 * calendar fields and derives the UTC offset, timestamp formats them with that offset, line adds
 * the product, engine and build details, and append writes the result to boot.log in a single
 * O_APPEND write. writeOncePerProcess and skipForThisProcess share one std::once_flag, so
 * whichever call comes first decides: after skipForThisProcess, the writing lambda never runs in
 * that process.
 */
#include "BootLog.h"

#include "base/BuildInfo.h"
#include "base/SafeWrite.h"
#include "base/UserData.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

namespace reso
{

namespace
{
// Days since 1970-01-01 of a proleptic Gregorian date.
juce::int64 daysFromCivil (juce::int64 year, int month, int day)
{
    // Years are counted from March so that a leap day ends the year; 1970-01-01 becomes year 1969
    // with a day of year of 306 and yields 0.
    year -= month <= 2 ? 1 : 0;
    // Floors the era for negative years, since integer division truncates toward zero.
    const juce::int64 era = (year >= 0 ? year : year - 399) / 400;
    const juce::int64 yearOfEra = year - era * 400;
    const juce::int64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const juce::int64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

juce::String twoDigits (int value) { return juce::String (value).paddedLeft ('0', 2); }
} // namespace

BootLog::LocalTime BootLog::localTime (juce::int64 millisSinceEpoch)
{
    auto seconds = millisSinceEpoch / 1000;
    auto millis = (int) (millisSinceEpoch % 1000);
    // Truncating division leaves negative remainders: -1500 ms gives -1 s and -500 ms, corrected
    // to -2 s and 500 ms.
    if (millis < 0)
    {
        millis += 1000;
        --seconds;
    }

    const auto t = (std::time_t) seconds;
    std::tm local {};
#if JUCE_WINDOWS
    localtime_s (&local, &t);
#else
    // Uses the reentrant variant, so calls on other threads do not share a result buffer.
    localtime_r (&t, &local);
#endif

    LocalTime result;
    result.year = local.tm_year + 1900;
    result.month = local.tm_mon + 1;
    result.day = local.tm_mday;
    result.hours = local.tm_hour;
    result.minutes = local.tm_min;
    result.seconds = local.tm_sec;
    result.milliseconds = millis;

    // the local fields read as if they were UTC, minus the instant itself
    const auto localAsUtc = daysFromCivil (result.year, result.month, result.day) * 86400 + result.hours * 3600
                            + result.minutes * 60 + result.seconds;
    // For example, local 10:00 at the instant 08:00 UTC gives +7200.
    result.utcOffsetSeconds = (int) (localAsUtc - seconds);
    return result;
}

juce::String BootLog::timestamp (const LocalTime& time)
{
    auto text = juce::String (time.year).paddedLeft ('0', 4) + "-" + twoDigits (time.month) + "-"
                + twoDigits (time.day) + "T" + twoDigits (time.hours) + ":" + twoDigits (time.minutes) + ":"
                + twoDigits (time.seconds) + "." + juce::String (time.milliseconds).paddedLeft ('0', 3);

    if (time.utcOffsetSeconds == 0)
        return text + "Z";

    // The sign is taken apart from the magnitude: -5400 s is 90 minutes and formats as "-01:30".
    const int offsetMinutes = std::abs (time.utcOffsetSeconds) / 60;
    return text + (time.utcOffsetSeconds < 0 ? "-" : "+") + twoDigits (offsetMinutes / 60) + ":"
           + twoDigits (offsetMinutes % 60);
}

juce::String BootLog::line (const LocalTime& startTime)
{
    // __DATE__ and __TIME__ are the compile date and time of this file.
    return juce::String ("[Boot] Tesmar ORVEL ") + build::productVersion + " engine " + engineVersion
           + " vst3 build " + __DATE__ + " " + __TIME__ + " at " + timestamp (startTime);
}

bool BootLog::append (const juce::File& folder, const juce::String& text)
{
    if (! tesmar::detail::makeFolder (folder))
        return false;

    const auto path = folder.getChildFile (fileName).getFullPathName();
    // O_APPEND makes every write land at the current end of the file; the 0666 mode is reduced by
    // the process umask.
    const int fd = ::open (path.toRawUTF8(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0)
        return false;

    // one write of the whole line: the kernel places each append-mode write at the end as one piece
    const auto bytes = (text + "\r\n").toStdString();
    // A write interrupted by a signal is retried.
    ssize_t written;
    do
        written = ::write (fd, bytes.data(), bytes.size());
    while (written < 0 && errno == EINTR);

    const bool closed = ::close (fd) == 0;
    // A short write or a failed close counts as a failure.
    return written == (ssize_t) bytes.size() && closed;
}

namespace
{
// Shared by writeOncePerProcess and skipForThisProcess.
std::once_flag bootLineOnce;
}

void BootLog::skipForThisProcess()
{
    // The empty lambda only marks the flag as done.
    std::call_once (bootLineOnce, [] {});
}

void BootLog::writeOncePerProcess()
{
    std::call_once (bootLineOnce, [] {
        const auto text = line (localTime (juce::Time::currentTimeMillis()));
#if JUCE_WINDOWS
        juce::Logger::outputDebugString (text);
#else
        // no system debugger channel here, and standard error belongs to the host
        DBG (text);
#endif
        // The result of append is dropped; a failed write is neither reported nor retried.
        append (userDataFolder(), text);
    });
}

} // namespace reso
