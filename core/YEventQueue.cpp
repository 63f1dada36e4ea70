/*
 * Two stores share one mutex: a ring of events to deliver now, and a slot table of delayed ones
 * that the clock releases. A single pending slot stands beside them. Public methods lock once and
 * then work through private helpers that expect the lock, since the mutex is not recursive.
 * Reading tries the pending slot, then the earliest timed entry if due, then the ring. The index
 * of that earliest entry is cached, so posting and peeking need no search, while removing entries
 * makes a fresh scan.
 */
#include "core/YEventQueue.h"

#include <utility>

#include "platform/PlatTime.h"

namespace {

YEventQueue::Clock OrDefault(YEventQueue::Clock clock)
{
    // Calling an empty std::function throws, so an empty clock is replaced here and Now() can call
    // m_clock unchecked.
    if (clock)
        return clock;
    return [] { return plat::TimeMs(); };
}

/// Whether a fire time has come at now (signed difference: wrap-safe).
bool IsDue(uint32_t fireTime, uint32_t now) { return static_cast<int32_t>(fireTime - now) <= 0; }

}  // namespace

YEventQueue::YEventQueue(Clock clock)
    : m_clock(OrDefault(std::move(clock))), m_ring(kInitialRing), m_timed(kInitialTimed)
{}

YEventQueue::~YEventQueue()
{
    // The tables go while the lock is held, so a late post cannot see them
    // half freed; the mutex itself is released before it is destroyed.
    std::lock_guard<std::mutex> guard(m_lock);
    // Swapping with an empty temporary frees the storage, which clear() would keep. The resulting
    // size of 0 is what PushRing and PostTimed test before they touch a table.
    std::vector<YEvent>().swap(m_ring);
    std::vector<Timed>().swap(m_timed);
    m_head = m_tail = 0;
    m_pendingValid = false;
    m_timedCount = 0;
    m_earliest = -1;
    m_freeHead = -1;
    m_highWater = 0;
}

void YEventQueue::SetClock(Clock clock)
{
    // Now() reads m_clock under this lock from whichever thread posts, so the clock may only be
    // exchanged while holding it.
    std::lock_guard<std::mutex> guard(m_lock);
    m_clock = OrDefault(std::move(clock));
}

// ---------------------------------------------------------------------------
// Posting

void YEventQueue::Post(uint32_t id, uint32_t wParam, uint32_t lParam)
{
    YEvent ev;
    ev.id = id;
    ev.wParam = wParam;
    ev.lParam = lParam;
    PostEvent(ev);
}

void YEventQueue::PostEvent(const YEvent& ev)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (ev.id == kEventPointerTakeover) {
        m_pending = ev;
        m_pendingValid = true;
        return;
    }
    PushRing(ev);
}

void YEventQueue::PostDelayed(uint32_t id, int delayMs, uint32_t wParam, uint32_t lParam)
{
    YEvent ev;
    ev.id = id;
    ev.wParam = wParam;
    ev.lParam = lParam;
    // PostEvent and PostTimed each take the lock themselves, so it must not be held here.
    if (delayMs == 0)
        PostEvent(ev);
    else
        PostTimed(ev, delayMs);
}

void YEventQueue::PostTimed(const YEvent& ev, int delayMs)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_timed.empty())
        return;

    int slot;
    // Freed slots are reused first; only when the list is empty does the high-water index advance
    // into untouched entries.
    if (m_freeHead >= 0) {
        slot = m_freeHead;
        m_freeHead = m_timed[slot].link;
    } else {
        slot = m_highWater++;
    }
    // The new slot can be one past the end, so the table must grow before the reference below is
    // taken; a later resize could leave that reference dangling.
    if (slot == static_cast<int>(m_timed.size()))
        m_timed.resize(m_timed.size() + kGrowStep);  // new entries are empty

    Timed& t = m_timed[slot];
    t.ev = ev;
    // Unsigned addition wraps, so a delay of -5 gives a time 5 ms in the past. The clock runs with
    // the lock held and must not call back into the queue.
    t.fireTime = Now() + static_cast<uint32_t>(delayMs);
    t.serial = m_serial++;
    t.link = -1;
    t.used = true;
    ++m_timedCount;
    if (m_earliest < 0 || FiresBefore(t, m_timed[m_earliest]))
        m_earliest = slot;
}

void YEventQueue::PushRing(const YEvent& ev)
{
    const int cap = static_cast<int>(m_ring.size());
    if (cap == 0)
        return;
    // There is a free cell at the tail on entry, because the ring grows as soon as a write fills
    // it. With 500 cells, head 200 and tail 199, this write makes tail equal head. Cells 200 to
    // 499 then move to 0 to 299 and cells 0 to 199 to 300 to 499, giving head 0, tail 500 and room
    // for 750.
    m_ring[m_tail] = ev;
    m_tail = (m_tail + 1) % cap;
    if (m_tail != m_head)
        return;

    // Full: unroll into larger storage so head == tail keeps meaning empty.
    std::vector<YEvent> grown(cap + kGrowStep);
    for (int i = 0; i < cap; ++i)
        grown[i] = m_ring[(m_head + i) % cap];
    m_ring.swap(grown);
    m_head = 0;
    m_tail = cap;
}

// ---------------------------------------------------------------------------
// Reading

int YEventQueue::Get(YEvent& out)
{
    std::lock_guard<std::mutex> guard(m_lock);
    return NextLocked(out, true);
}

int YEventQueue::Peek(YEvent& out)
{
    std::lock_guard<std::mutex> guard(m_lock);
    return NextLocked(out, false);
}

int YEventQueue::NextLocked(YEvent& out, bool take)
{
    // This tests for missing storage, not for a lack of events; an empty ring with storage has
    // head equal to tail and is handled last.
    if (m_ring.empty())
        return 0;
    if (m_pendingValid) {
        out = m_pending;
        if (take)
            m_pendingValid = false;
        return 1;
    }
    // A due timed event overtakes everything in the ring, even events posted before it.
    if (take ? PopDueTimed(out) : PeekDueTimed(out))
        return 1;
    if (m_head == m_tail)
        return 0;
    out = m_ring[m_head];
    if (take)
        m_head = (m_head + 1) % static_cast<int>(m_ring.size());
    return 1;
}

int YEventQueue::PeekDueTimed(YEvent& out) const
{
    if (m_earliest < 0 || !IsDue(m_timed[m_earliest].fireTime, Now()))
        return 0;
    out = m_timed[m_earliest].ev;
    return 1;
}

int YEventQueue::PopDueTimed(YEvent& out)
{
    if (!PeekDueTimed(out))
        return 0;
    // The slot index is passed by value, and m_earliest is stale once the slot is freed, so the
    // scan must follow before the lock is released.
    FreeTimedSlot(m_earliest);
    FindEarliest();
    return 1;
}

int YEventQueue::TakeById(YEvent& out, uint32_t id)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (id == kEventPointerTakeover) {
        if (!m_pendingValid)
            return 0;
        out = m_pending;
        m_pendingValid = false;
        return 1;
    }
    // Only the ring is searched; a delayed event with this id stays in the timed table, even when
    // due.
    const int cap = static_cast<int>(m_ring.size());
    for (int i = m_head; cap > 0 && i != m_tail; i = (i + 1) % cap) {
        if (m_ring[i].id == id) {
            out = m_ring[i];
            DeleteRingAt(i);
            return 1;
        }
    }
    return 0;
}

int YEventQueue::TakeByIdChecked(YEvent& out, uint32_t id)
{
    {
        // The inner block releases the lock before TakeById takes it again; holding it across the
        // call would deadlock.
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_ring.empty())
            return 0;
    }
    return TakeById(out, id);
}

// ---------------------------------------------------------------------------
// Removing

void YEventQueue::DeleteRingAt(int index)
{
    // Close the gap by moving every later record one place towards the head.
    const int cap = static_cast<int>(m_ring.size());
    // With 500 cells, head 498, tail 2 and index 499, the records in cells 0 and 1 move to 499 and
    // 0, and the tail becomes 1. Deleting the last record copies nothing and only pulls the tail
    // back.
    int j = index;
    for (int next = (j + 1) % cap; next != m_tail; next = (next + 1) % cap) {
        m_ring[j] = m_ring[next];
        j = next;
    }
    m_tail = j;
}

void YEventQueue::RemoveById(uint32_t id)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (id == kEventPointerTakeover) {
        m_pendingValid = false;
        return;
    }
    const int cap = static_cast<int>(m_ring.size());
    if (cap == 0)
        return;
    // One compacting pass; the kept records stay in order.
    int write = m_head;
    for (int read = m_head; read != m_tail; read = (read + 1) % cap) {
        if (m_ring[read].id == id)
            continue;
        // The write position never passes the read position, so no unread record is overwritten.
        if (write != read)
            m_ring[write] = m_ring[read];
        write = (write + 1) % cap;
    }
    m_tail = write;
}

void YEventQueue::FreeTimedSlot(int index)
{
    m_timed[index] = Timed();
    // Lowering the high-water index keeps scans short. The top slot was in use and so is not on
    // the free list, which therefore holds only indexes below the new mark.
    if (index == m_highWater - 1) {
        --m_highWater;
    } else {
        m_timed[index].link = m_freeHead;
        m_freeHead = index;
    }
    --m_timedCount;
}

void YEventQueue::RemoveTimedById(uint32_t id)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // From the top down, so a run of removed entries at the top lowers the
    // high-water index instead of filling the free list.
    for (int i = m_highWater - 1; i >= 0; --i) {
        if (m_timed[i].used && m_timed[i].ev.id == id)
            FreeTimedSlot(i);
    }
    // The cached index may name an entry just freed, and PeekDueTimed would read its blank event.
    FindEarliest();
}

void YEventQueue::FindEarliest()
{
    m_earliest = -1;
    if (m_timedCount == 0)
        return;
    for (int i = 0; i < m_highWater; ++i) {
        if (m_timed[i].used && (m_earliest < 0 || FiresBefore(m_timed[i], m_timed[m_earliest])))
            m_earliest = i;
    }
}

bool YEventQueue::FiresBefore(const Timed& a, const Timed& b) const
{
    // A fire time of 0xFFFFFFF0 against 0x10 gives -32, so the one before the wrap correctly fires
    // first.
    const int32_t dt = static_cast<int32_t>(a.fireTime - b.fireTime);
    if (dt != 0)
        return dt < 0;
    return static_cast<int32_t>(a.serial - b.serial) < 0;
}

void YEventQueue::ShiftTimesPostedBefore(int deltaMs, uint32_t serial)
{
    if (deltaMs == 0)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    for (int i = 0; i < m_highWater; ++i) {
        // If NextSerial answered 10, entries with serials up to 9 move and 10 onwards stay.
        if (m_timed[i].used && static_cast<int32_t>(m_timed[i].serial - serial) < 0)
            m_timed[i].fireTime += static_cast<uint32_t>(deltaMs);
    }
    // Only some entries moved: the earliest may be another one now.
    FindEarliest();
}

uint32_t YEventQueue::NextSerial() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_serial;
}

void YEventQueue::ShiftTimes(int deltaMs)
{
    if (deltaMs == 0)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    // Every used entry moves by the same amount, so their differences and the cached earliest
    // index stay valid without a new scan.
    for (int i = 0; i < m_highWater; ++i) {
        if (m_timed[i].used)
            m_timed[i].fireTime += static_cast<uint32_t>(deltaMs);
    }
}

void YEventQueue::Clear()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // A quit is sticky: a state that clears the queue on entry must not
    // swallow a window close or a quit signal that came just before.
    const int cap = static_cast<int>(m_ring.size());
    // The quit has to be copied out before the indexes are reset, since they are what marks the
    // ring's live records.
    bool quit = false;
    YEvent quitEvent;
    for (int i = m_head; cap > 0 && i != m_tail && !quit; i = (i + 1) % cap) {
        if (m_ring[i].id == kEventQuit) {
            quitEvent = m_ring[i];
            quit = true;
        }
    }
    m_head = m_tail = 0;
    m_pendingValid = false;
    for (Timed& t : m_timed)
        t = Timed();
    // m_serial is deliberately not among the fields reset, so a number obtained from NextSerial
    // still compares correctly with later posts.
    m_timedCount = 0;
    m_earliest = -1;
    m_freeHead = -1;
    m_highWater = 0;
    // PushRing is used because the lock is already held; PostEvent would try to take it again.
    if (quit)
        PushRing(quitEvent);
}

// ---------------------------------------------------------------------------
// Inspection

int YEventQueue::RingCapacity() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<int>(m_ring.size());
}

int YEventQueue::RingCount() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    const int cap = static_cast<int>(m_ring.size());
    // Adding the capacity keeps the difference positive after a wrap: head 498, tail 2 and 500
    // cells give 4.
    return cap == 0 ? 0 : (m_tail - m_head + cap) % cap;
}

int YEventQueue::TimedCapacity() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<int>(m_timed.size());
}

int YEventQueue::TimedCount() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_timedCount;
}

int YEventQueue::NextFireTime(uint32_t& out) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_earliest < 0)
        return 0;
    out = m_timed[m_earliest].fireTime;
    return 1;
}
