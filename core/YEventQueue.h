#pragma once
// YEventQueue: the application event queue.
//
// Carries integer events from their producers (window procedure, input and
// sound managers, the music worker thread, widgets, planes, game logic, the
// network session) to the current application state. An event is posted
// either immediately, at the tail of a growable ring, or with a delay in
// milliseconds, into a table of timed events that fire by the clock.
//
// Order of delivery (Get; Peek looks at the same event without taking it):
//   1. a pending kEventPointerTakeover (108): that id is never queued, it
//      lives in one slot, a later post replacing an earlier one;
//   2. the earliest due timed event, one per call; equal fire times come
//      out in posting order;
//   3. the ring, in posting order.
//
// Fire times are milliseconds of one clock (plat::TimeMs unless a clock is
// given) and are compared by signed 32-bit difference, so the order holds
// across the clock's wrap for delays below about 24 days.
//
// Threads: every operation takes the queue's one mutex, so any thread may
// post; the music worker thread does. Reading is the main thread's. The
// destructor must not race with a post: the worker is joined before the
// queue is destroyed.

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

/// The event record.
struct YEvent {
    uint32_t id = 0;      ///< event id (YEventId below; 3000 and up belong to their users)
    uint32_t aux = 0;     ///< carried unchanged; producers set 0, nobody reads it
    uint8_t flag = 0;     ///< carried unchanged; producers set 0, nobody reads it
    uint32_t wParam = 0;  ///< first parameter
    uint32_t lParam = 0;  ///< second parameter
};

/// Event ids that the application shell posts or handles.
enum YEventId : uint32_t {
    kEventQuit = 100,              ///< window closed, menu command 40002
    kEventEscape = 101,            ///< Esc key down, menu commands 40101 and 40106
    kEventEnter = 102,             ///< Enter key down
    kEventNextWidget = 103,        ///< Tab (menu command 40006)
    kEventPrevWidget = 104,        ///< Shift+Tab (menu command 40007)
    kEventKeyDown = 105,           ///< virtual-key code / modifier flags
    kEventChar = 106,              ///< character code / modifier flags
    kEventEndState = 107,          ///< end the current state
    kEventPointerTakeover = 108,   ///< cursor entered the client area; pending slot only
    kEventPlaneChanged = 109,      ///< focus, click, switch or pointer over a widget
    kEventPointerMove = 110,       ///< motion x / motion y
    kEventLeftButton = 111,        ///< button state (non-zero pressed) / -
    kEventRightButton = 112,       ///< button state (non-zero pressed) / -
    kEventWindowMoved = 113,       ///< window moved or shown
    kEventSoundFinished = 114,     ///< sample id / instance
    kEventScreenshot = 123,        ///< F3 (menu command 40005)
    kEventLeftDoubleClick = 125,   ///< 0 / -
    kEventRightDoubleClick = 126,  ///< 0 / -
    kEventKeyUp = 144,             ///< virtual-key code / modifier flags
    kEventUserFirst = 3000,        ///< first id of the other subsystems
};

/// Modifier flags in lParam of key-down, character and key-up events.
enum YEventModifier : uint32_t {
    kEventModCtrl = 1u << 0,
    kEventModShift = 1u << 1,
    kEventModAlt = 1u << 2,
};

class YEventQueue {
public:
    /// A millisecond clock; fire times are read from it.
    using Clock = std::function<uint32_t()>;

    static constexpr int kInitialRing = 500;   ///< ring records at start
    static constexpr int kInitialTimed = 500;  ///< timed entries at start
    static constexpr int kGrowStep = 250;      ///< both grow by this many

    /// An empty queue on the given clock; an empty clock means plat::TimeMs.
    explicit YEventQueue(Clock clock = Clock());
    /// Frees both tables under the lock, then releases it; the mutex is
    /// destroyed only after that.
    virtual ~YEventQueue();
    YEventQueue(const YEventQueue&) = delete;
    YEventQueue& operator=(const YEventQueue&) = delete;

    /// Replaces the clock (empty: plat::TimeMs). Fire times already stored
    /// stay as they are, so set it before posting delayed events.
    void SetClock(Clock clock);

    /// PostEvent with aux and flag 0. Any thread.
    void Post(uint32_t id, uint32_t wParam = 0, uint32_t lParam = 0);
    /// Id 108 goes into the pending slot (replacing a pending one); any
    /// other id goes to the tail of the ring, which grows when full. Any
    /// thread.
    void PostEvent(const YEvent& ev);
    /// Delay 0: PostEvent; otherwise PostTimed.
    void PostDelayed(uint32_t id, int delayMs, uint32_t wParam = 0, uint32_t lParam = 0);
    /// Inserts into the timed table to fire at clock + delayMs (a negative
    /// delay is due at once).
    void PostTimed(const YEvent& ev, int delayMs);

    /// Takes the next event (order above): 1 when one was taken, else 0.
    int Get(YEvent& out);
    /// Copies the event that Get would take next: 1 / 0.
    int Peek(YEvent& out);
    /// Removes and answers the oldest ring event with this id (id 108: the
    /// pending slot when it is set): 1 / 0.
    int TakeById(YEvent& out, uint32_t id);
    /// As TakeById; answers 0 when the ring has no storage.
    int TakeByIdChecked(YEvent& out, uint32_t id);
    /// Deletes every ring event with this id, the others keeping their
    /// order; id 108 clears the pending slot.
    void RemoveById(uint32_t id);
    /// Deletes every timed entry with this id.
    void RemoveTimedById(uint32_t id);
    /// Moves every timed entry's fire time by deltaMs (used after the
    /// window was inactive, so that delays do not run out while hidden).
    void ShiftTimes(int deltaMs);
    /// As ShiftTimes, for the timed entries posted before the post that
    /// NextSerial answered serial (a pause holds what was due, while what
    /// is posted during it runs on).
    void ShiftTimesPostedBefore(int deltaMs, uint32_t serial);
    /// The posting-order number the next timed post gets.
    uint32_t NextSerial() const;
    /// Empties the ring, the pending slot and the timed table; capacities
    /// are kept. A quit (kEventQuit) in the ring stays: one quit event is
    /// left.
    void Clear();

    /// Inspection.
    int RingCapacity() const;
    int RingCount() const;  ///< events in the ring (the pending slot not counted)
    int TimedCapacity() const;
    int TimedCount() const;
    /// The earliest fire time when a timed entry exists: 1 / 0.
    int NextFireTime(uint32_t& out) const;

private:
    /// One entry of the timed table. A slot is in use by its flag, never
    /// by its fire time, which may be any value including 0.
    struct Timed {
        YEvent ev;
        uint32_t fireTime = 0;  ///< clock milliseconds
        uint32_t serial = 0;    ///< posting order, for equal fire times
        int32_t link = -1;      ///< next free entry, -1 none
        bool used = false;
    };

    uint32_t Now() const { return m_clock(); }
    /// True when timed entry a fires before b (signed time difference,
    /// then posting order).
    bool FiresBefore(const Timed& a, const Timed& b) const;
    /// The following helpers expect the lock to be held.
    void PushRing(const YEvent& ev);
    void DeleteRingAt(int index);
    void FreeTimedSlot(int index);
    void FindEarliest();
    int PeekDueTimed(YEvent& out) const;
    int PopDueTimed(YEvent& out);
    int NextLocked(YEvent& out, bool take);

    mutable std::mutex m_lock;  ///< guards every member below; declared first, destroyed last
    Clock m_clock;

    std::vector<YEvent> m_ring;  ///< size() is the capacity
    int m_head = 0;              ///< next to read
    int m_tail = 0;              ///< next to write; head == tail: empty

    YEvent m_pending;
    bool m_pendingValid = false;

    std::vector<Timed> m_timed;  ///< size() is the capacity
    int m_timedCount = 0;
    int m_earliest = -1;  ///< index of the earliest entry, -1 none
    int m_freeHead = -1;  ///< head of the free list, -1 empty
    int m_highWater = 0;  ///< entries at or above it were never used
    uint32_t m_serial = 0;
};
