#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

namespace morvanti {

// A failure the tests can plant in one unit of a run.
enum class InjectedFailure {
    none,
    out_of_memory,  // std::bad_alloc, as a thread that runs out of memory
    error,          // InjectedError, as any other failure of a unit
    thread_start,   // std::bad_alloc from starting the helper thread numbered failing_unit (1, 2, ...)
};

struct InjectedError : std::runtime_error {
    InjectedError() : std::runtime_error("failure injected into a unit") {}
};

// What a run of numbered units may use. The searches fill it with their
// defaults; the tests set every field.
struct OrderedRunSettings {
    // One unit holds its output in memory up to this many bytes; past that it
    // waits until every unit before it is written and then writes as it goes.
    // A megabyte keeps the memory of 2 x 8 slots small while a unit of a few
    // thousand trio blocks still goes to the file in one piece.
    static constexpr std::size_t DEFAULT_HELD_LIMIT = std::size_t{1} << 20;

    int threads = 1;
    std::size_t held_limit = DEFAULT_HELD_LIMIT;
    InjectedFailure failure = InjectedFailure::none;
    std::size_t failing_unit = 0;  // the unit that fails once (the thread, for thread_start)
};

class OrderedWriter;

// Handed to a running unit: the unit reports how much output it holds, and a
// unit past the held limit writes early.
class UnitProgress {
   public:
    void held(std::size_t bytes) {
        if (bytes > limit_) write_early();
    }

   private:
    friend class OrderedWriter;
    UnitProgress(OrderedWriter& writer, std::size_t unit, std::size_t slot, std::size_t limit)
        : writer_(writer), unit_(unit), slot_(slot), limit_(limit) {}
    void write_early();

    OrderedWriter& writer_;
    std::size_t unit_;
    std::size_t slot_;
    std::size_t limit_;
    std::size_t early_writes_ = 0;  // of this attempt at the unit
};

// The work of a run, cut into units numbered 0, 1, ...: what a thread needs,
// what a unit computes into a slot, and how a slot's output is written.
class OrderedUnits {
   public:
    virtual ~OrderedUnits() = default;

    virtual std::size_t unit_count() const = 0;
    // Makes the `count` slots of output. Called once before any thread starts.
    virtual void prepare_slots(std::size_t count) = 0;
    // Makes the buffers of thread `thread` (0 is the calling thread). Called
    // on the calling thread for every thread before the first one starts; a
    // bad_alloc leaves the run with the threads prepared so far.
    virtual void prepare_thread(std::size_t thread) = 0;
    // Frees what prepare_thread made, when that thread retires.
    virtual void release_thread(std::size_t thread) = 0;
    // Computes unit `unit` into the empty slot `slot` on thread `thread`,
    // calling progress.held() as its output grows. It may be run again from
    // the start (after a failure), so it writes nowhere but its slot and the
    // thread's own buffers, or writes the same again.
    virtual void run_unit(std::size_t unit, std::size_t thread, std::size_t slot, UnitProgress& progress) = 0;
    // Writes what the slot holds and empties it, in the order of the units.
    // False stops the run (a failed write).
    virtual bool deliver(std::size_t slot) = 0;
    // Empties the slot without writing it.
    virtual void discard(std::size_t slot) = 0;
};

// Runs the units on up to settings.threads threads, in any order, and has
// their output delivered in the order of the units, so the files read as if
// one thread had run them one after the other.
//
// A thread that runs out of memory in a unit hands the unit back and retires,
// and the run goes on with the threads left; only when it is the last one
// does the bad_alloc end the run. Any other failure of a unit stops every
// thread and is thrown again by run() on the calling thread. A failed
// delivery ends the run early without an exception (the caller sees it in
// its files).
class OrderedWriter {
   public:
    OrderedWriter(OrderedUnits& units, const OrderedRunSettings& settings);

    // Every thread started is joined before run() returns or throws.
    void run();

   private:
    friend class UnitProgress;

    // Thrown where a unit waits to write early, once the run has stopped.
    struct Stopped {};
    // Thrown where a unit waits to write early while an earlier unit waits
    // for a thread: this thread gives its own unit back and takes that one.
    struct GiveWay {};

    struct Slot {
        bool ready = false;  // the unit is computed and waits for its turn
        // Early writes of the unit delivered so far. An attempt after a unit
        // was handed back makes the same output, so its first early writes
        // are dropped, not delivered again.
        std::size_t early_writes = 0;
    };

    void work(std::size_t thread) noexcept;
    // Runs the unit; false when the thread ran out of memory and retires.
    bool attempt(std::size_t unit, std::size_t thread);
    void hand_back(std::size_t unit);
    std::size_t first_returned() const { return *std::min_element(returned_.begin(), returned_.end()); }
    void drain(std::unique_lock<std::mutex>& lock);
    void write_early(UnitProgress& progress);
    void fail(std::exception_ptr failure);
    std::size_t slot_of(std::size_t unit) const { return unit % slots_.size(); }

    OrderedUnits& units_;
    const OrderedRunSettings settings_;
    const std::size_t unit_count_;

    // Everything below is guarded by mutex_, with one exception: the output of
    // a slot belongs to the thread that runs its unit until `ready` is set,
    // then to the thread that delivers it.
    std::mutex mutex_;
    std::condition_variable changed_;
    // 2 x threads slots: every thread can hold a finished unit while it works
    // on the next, so a slow unit at the head of the order does not idle the
    // others at once, and no more than that is held in memory.
    std::vector<Slot> slots_;
    // Units below next_ have been claimed; the units in flight (claimed, not
    // yet written) are those from written_ to next_ - 1 and never more than
    // the slots. A unit handed back waits in returned_ (room for every slot
    // made before the threads start, so handing back never allocates), and
    // the first of them is taken before any new unit.
    std::size_t next_ = 0;
    std::size_t written_ = 0;
    std::vector<std::size_t> returned_;
    // Only the thread that set draining_ touches the files: it delivers the
    // ready units at the head of the order, or a large unit writes early,
    // which it may do only when every unit before it is written.
    bool draining_ = false;
    bool stopped_ = false;
    bool injected_ = false;
    std::size_t active_ = 0;  // threads that have not retired
    std::exception_ptr failure_;
};

// Runs body(index, state) for every index below `count` on up to
// settings.threads threads, each with its own State made by make_state()
// before the thread starts. As in OrderedWriter, a thread that runs out of
// memory leaves its index to the others; body may run more than once for an
// index, so it only writes what depends on the index alone. The indices run
// in blocks, about 64 a thread, so that a long loop of small bodies does not
// pay for the writer's lock and wake-ups at every index.
template <typename State, typename MakeState, typename Body>
void parallel_for(std::size_t count, const OrderedRunSettings& settings, const MakeState& make_state,
                  const Body& body) {
    class Loop final : public OrderedUnits {
       public:
        Loop(std::size_t count, std::size_t block, const MakeState& make_state, const Body& body)
            : count_(count), block_(block), make_state_(make_state), body_(body) {}
        std::size_t unit_count() const override { return (count_ + block_ - 1) / block_; }
        void prepare_slots(std::size_t) override {}
        void prepare_thread(std::size_t thread) override {
            if (states_.size() <= thread) states_.resize(thread + 1);
            states_[thread].emplace(make_state_());
        }
        void release_thread(std::size_t thread) override { states_[thread].reset(); }
        void run_unit(std::size_t unit, std::size_t thread, std::size_t, UnitProgress&) override {
            const std::size_t end = std::min(count_, (unit + 1) * block_);
            for (std::size_t index = unit * block_; index < end; ++index) body_(index, *states_[thread]);
        }
        bool deliver(std::size_t) override { return true; }
        void discard(std::size_t) override {}

       private:
        std::size_t count_;
        std::size_t block_;
        const MakeState& make_state_;
        const Body& body_;
        std::vector<std::optional<State>> states_;
    };
    const std::size_t threads = static_cast<std::size_t>(std::max(settings.threads, 1));
    const std::size_t block = std::max<std::size_t>(1, count / (64 * threads));
    Loop loop(count, block, make_state, body);
    OrderedWriter(loop, settings).run();
}

}  // namespace morvanti
