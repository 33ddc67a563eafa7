/*
 * Builds a fixed 30-row list model of daily activity from the tracker's stored stats and serves it
 * to QML with per-day roles and summary figures. series is a pure function of the stats, today,
 * the streak and the last activity date; currentSeries feeds it live values. refresh compares a
 * fresh series with the held one: a changed last date resets the model, otherwise only the
 * differing rows emit dataChanged. It runs on each tracker counter change and, while the chart is
 * shown, on a 30-second timer.
 */
#include "UI/Settings/ActivityHistory.h"

#include "Models/ActivityTracker.h"
#include "Platform/Clock.h"

#include <QLocale>

namespace {

// The screens are in English; dates and numbers are written the same way.
const QLocale& english()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

}

ActivityHistory::ActivityHistory(ActivityTracker& tracker, Clock& clock, QObject* parent)
    : QAbstractListModel(parent)
    , m_tracker(tracker)
    , m_clock(clock)
    , m_days(currentSeries())
{
    connect(&tracker, &ActivityTracker::countersChanged, this, &ActivityHistory::refresh);
    // At 30 seconds, a day change is seen within half a minute of midnight.
    m_dayCheck.setInterval(30'000);
    connect(&m_dayCheck, &QTimer::timeout, this, &ActivityHistory::refresh);
}

QList<ActivityHistory::Day> ActivityHistory::series(
    const QList<DailyStats>& stats, QDate today, qint64 streak, const std::optional<QString>& lastActivityDate)
{
    QList<Day> days;
    // Rows run oldest first: back 29 gives today minus 29 days at row 0, and back 0 gives today at
    // row 29.
    for (int back = dayCount - 1; back >= 0; --back) {
        Day day;
        day.date = today.addDays(-back);
        day.isToday = back == 0;
        days.append(day);
    }
    for (const DailyStats& stored : stats) {
        const std::optional<QDate> date = Clock::parseDayKey(stored.date);
        if (!date)
            continue;
        const qint64 offset = date->daysTo(today);
        if (offset < 0 || offset >= dayCount)
            continue; // outside the 30 days (or a day ahead of this time zone's today)
        // Offset 0 (today) lands at row 29, and offset 29 at row 0.
        Day& day = days[dayCount - 1 - offset];
        day.keystrokes = stored.keystrokes;
        day.clicks = stored.clicks;
        day.points = stored.pointsEarned;
    }
    const std::optional<QDate> last = lastActivityDate ? Clock::parseDayKey(*lastActivityDate) : std::nullopt;
    // A streak counts only if its last active day is today or yesterday; for example, last active
    // yesterday with a streak of 3 marks yesterday and the two days before it.
    if (last && streak > 0 && last->daysTo(today) >= 0 && last->daysTo(today) <= 1) {
        for (Day& day : days) {
            const qint64 before = day.date.daysTo(*last);
            day.inStreak = before >= 0 && before < streak;
        }
    }
    return days;
}

QList<ActivityHistory::Day> ActivityHistory::currentSeries() const
{
    return series(m_tracker.dailyStats(), m_clock.localDate(m_clock.now()), m_tracker.currentStreak(), m_tracker.lastActivityDate());
}

void ActivityHistory::setShown(bool shown)
{
    if (shown) {
        refresh();
        m_dayCheck.start();
    } else {
        m_dayCheck.stop();
    }
}

void ActivityHistory::refresh()
{
    const QList<Day> fresh = currentSeries();
    // A different last date means a new day: every row shifts, so a full reset is used instead of
    // per-row updates.
    if (fresh.last().date != m_days.last().date) {
        beginResetModel();
        m_days = fresh;
        endResetModel();
        Q_EMIT figuresChanged();
        return;
    }
    bool changed = false;
    for (int row = 0; row < dayCount; ++row) {
        // Rows equal in every field, including the flags, are left alone, so views redraw only the
        // days that changed.
        if (fresh[row] == m_days[row])
            continue;
        m_days[row] = fresh[row];
        Q_EMIT dataChanged(index(row), index(row));
        changed = true;
    }
    if (changed)
        Q_EMIT figuresChanged();
}

qint64 ActivityHistory::maxPresses() const
{
    qint64 most = 0;
    for (const Day& day : m_days)
        most = std::max(most, day.presses());
    return most;
}

QString ActivityHistory::total() const
{
    qint64 presses = 0;
    for (const Day& day : m_days)
        presses += day.presses();
    return english().toString(presses);
}

QString ActivityHistory::bestDay() const
{
    const auto best = std::max_element(m_days.begin(), m_days.end(), [](const Day& a, const Day& b) { return a.presses() < b.presses(); });
    // With no presses on any day, the best day is shown as a dash rather than as a zero day.
    if (best == m_days.end() || best->presses() == 0)
        return QStringLiteral("-");
    return english().toString(best->presses()) + QStringLiteral(" on ") + english().toString(best->date, QStringLiteral("MMM d"));
}

QString ActivityHistory::averagePerActiveDay() const
{
    qint64 presses = 0;
    int active = 0;
    for (const Day& day : m_days) {
        presses += day.presses();
        active += day.presses() > 0 ? 1 : 0;
    }
    // Days without presses are left out of the average; for example, 100 presses over 3 active
    // days gives 33.
    return active == 0 ? QStringLiteral("-") : english().toString(qRound64(double(presses) / active));
}

int ActivityHistory::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent has no children.
    return parent.isValid() ? 0 : int(m_days.size());
}

QString ActivityHistory::describe(const Day& day)
{
    QString text = english().toString(day.date, QStringLiteral("dddd, MMMM d")) + QStringLiteral(": ");
    // A day counts as empty only when it has neither keystrokes nor clicks; points alone do not
    // count.
    if (day.presses() == 0)
        text += QStringLiteral("no activity");
    else
        text += QStringLiteral("%1 keystrokes, %2 clicks, %3 points").arg(day.keystrokes).arg(day.clicks).arg(day.points);
    if (day.isToday)
        text += QStringLiteral(" (today)");
    if (day.inStreak)
        text += QStringLiteral(", part of the current streak");
    return text;
}

QVariant ActivityHistory::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_days.size())
        return {};
    const Day& day = m_days[index.row()];
    switch (role) {
    case dateRole:
        // The date role uses the stored day-key format rather than a display label.
        return Clock::formatDayKey(day.date);
    case labelRole:
        return english().toString(day.date, QStringLiteral("ddd, MMM d"));
    case keystrokesRole:
        return day.keystrokes;
    case clicksRole:
        return day.clicks;
    case pointsRole:
        return day.points;
    case isTodayRole:
        return day.isToday;
    case inStreakRole:
        return day.inStreak;
    case descriptionRole:
        return describe(day);
    default:
        return {};
    }
}

QHash<int, QByteArray> ActivityHistory::roleNames() const
{
    return {{dateRole, "date"}, {labelRole, "label"}, {keystrokesRole, "keystrokes"}, {clicksRole, "clicks"}, {pointsRole, "points"},
        {isTodayRole, "isToday"}, {inStreakRole, "inStreak"}, {descriptionRole, "description"}};
}
