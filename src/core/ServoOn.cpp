/*
 * Records which module holds Servo ON and decides who may take it. Each grant gets a fresh ticket
 * number, stored both in the claim and in the shared record, and a claim counts as held only while
 * the two match. Claims, releases and the reset change the record under one mutex, while flag
 * readers load an atomic bit mask without locking. SwitchServoOn puts the drive write after the
 * claim, and a homing run depends on the homing module's claim and ends with it.
 */
#include "core/ServoOn.h"

#include <array>
#include <iterator>
#include <mutex>

const runtime::ServoOnFlag g_JogServoOn{runtime::ServoOnHolder::Jog};
const runtime::ServoOnFlag g_MultiStepServoOn{runtime::ServoOnHolder::MultiStep};
const runtime::ServoOnFlag g_MotorTuneServoOn{runtime::ServoOnHolder::MotorTune};
const runtime::ServoOnFlag g_HomingServoOn{runtime::ServoOnHolder::Homing};
std::atomic<int> g_HomingRunning{0};

namespace runtime {

namespace {

constexpr std::size_t Index(ServoOnHolder holder) { return static_cast<std::size_t>(holder); }
// Homing has the value 3, so its bit is 1u << 3 = 8.
constexpr uint32_t Bit(ServoOnHolder holder) { return 1u << Index(holder); }

// Indexed by the holder's value, so the order must follow ServoOnHolder; the assertion below
// checks only the length.
constexpr Lock kHolderLocks[] = {Lock::JogServoOn, Lock::MultiStepServoOn, Lock::MotorTuneServoOn, Lock::HomingServoOn};
static_assert(std::size(kHolderLocks) == kServoOnHolderCount);

// Each list leaves out the holder's own lock, which is what lets a module claim again while it
// already holds the flag.
constexpr Lock kJogRefusals[] = {Lock::MultiStepServoOn, Lock::MotorTuneServoOn, Lock::HomingServoOn, Lock::HomingRun};
constexpr Lock kMultiStepRefusals[] = {Lock::JogServoOn, Lock::MotorTuneServoOn, Lock::HomingServoOn};
constexpr Lock kMotorTuneRefusals[] = {Lock::JogServoOn, Lock::MultiStepServoOn, Lock::HomingServoOn, Lock::HomingRun};
constexpr Lock kHomingRefusals[] = {Lock::JogServoOn, Lock::MultiStepServoOn, Lock::MotorTuneServoOn};

// Every change of the flags happens under `mutex`; `holders` mirrors which
// tickets are non-zero so that readers take all four flags in one load.
struct Ownership {
  std::mutex mutex;
  std::array<uint64_t, kServoOnHolderCount> tickets{};  // 0: the holder does not hold Servo ON
  // The reset leaves this counter alone, so a ticket from before the reset cannot match one
  // granted later.
  uint64_t lastTicket = 0;
  std::atomic<uint32_t> holders{0};
};

// Never destroyed: a claim that outlives the statics still releases safely.
Ownership& State() {
  static Ownership* const o = new Ownership;
  return *o;
}

// Clears `holder`'s flag when `ticket` holds it (caller holds the mutex).
void ReleaseLocked(Ownership& o, ServoOnHolder holder, uint64_t ticket) {
  uint64_t& t = o.tickets[Index(holder)];
  // A replaced claim carries an old ticket: with 5 in the claim and 6 in the record, nothing is
  // cleared. Zero is tested separately because it marks a free entry and would otherwise match
  // one.
  if (ticket == 0 || t != ticket) return;
  t = 0;
  if (holder == ServoOnHolder::Homing) g_HomingRunning.store(0);
  o.holders.fetch_and(~Bit(holder));
}

}  // namespace

// Builds and inspects claims for the functions below.
struct ServoOnAccess {
  // Only wraps the ticket; the caller has already stored it in the record.
  static ServoOnClaim Make(ServoOnHolder holder, uint64_t ticket) {
    ServoOnClaim c;
    c.holder_ = holder;
    c.ticket_ = ticket;
    return c;
  }
  // The caller holds the mutex. An empty claim fails on the missing holder before the index is
  // computed.
  static bool HeldLocked(const Ownership& o, const ServoOnClaim& c) {
    return c.holder_ && c.ticket_ != 0 && o.tickets[Index(*c.holder_)] == c.ticket_;
  }
};

Lock LockOfHolder(ServoOnHolder holder) { return kHolderLocks[Index(holder)]; }

std::span<const Lock> ServoOnRefusals(ServoOnHolder holder) {
  switch (holder) {
    case ServoOnHolder::Jog: return kJogRefusals;
    case ServoOnHolder::MultiStep: return kMultiStepRefusals;
    case ServoOnHolder::MotorTune: return kMotorTuneRefusals;
    case ServoOnHolder::Homing: return kHomingRefusals;
  }
  return {};
}

ServoOnClaim::ServoOnClaim(ServoOnClaim&& other) noexcept : holder_(other.holder_), ticket_(other.ticket_) {
  // The source is emptied so that its destructor cannot give back the flag this claim now holds.
  other.holder_.reset();
  other.ticket_ = 0;
}

ServoOnClaim& ServoOnClaim::operator=(ServoOnClaim&& other) noexcept {
  if (this != &other) {
    // When the new claim is for the same holder, the record already has the new ticket, so
    // releasing the old one leaves the flag set.
    Release();
    holder_ = other.holder_;
    ticket_ = other.ticket_;
    other.holder_.reset();
    other.ticket_ = 0;
  }
  return *this;
}

ServoOnClaim::~ServoOnClaim() { Release(); }

bool ServoOnClaim::Held() const {
  Ownership& o = State();
  std::lock_guard lock(o.mutex);
  return ServoOnAccess::HeldLocked(o, *this);
}

void ServoOnClaim::Release() {
  if (holder_) {
    Ownership& o = State();
    std::lock_guard lock(o.mutex);
    ReleaseLocked(o, *holder_, ticket_);
  }
  holder_.reset();
  ticket_ = 0;
}

ServoOnRequest ClaimServoOn(ServoOnHolder holder) {
  ServoOnRequest r;
  Ownership& o = State();
  std::lock_guard lock(o.mutex);
  LockInput in;
  // Fills only the Servo ON facts; the refusal lists name no locks beyond these.
  TakeServoOnFacts(in.flags);
  r.refusedBy = FirstHeld(ServoOnRefusals(holder), in);
  if (r.refusedBy) return r;
  const uint64_t ticket = ++o.lastTicket;
  // Overwriting the entry retires an earlier claim of the same holder, since its ticket no longer
  // matches.
  o.tickets[Index(holder)] = ticket;
  o.holders.fetch_or(Bit(holder));
  r.claim = ServoOnAccess::Make(holder, ticket);
  return r;
}

ServoOnRequest SwitchServoOn(ServoOnHolder holder, const std::function<ServoOnWrite()>& writeServoOn) {
  ServoOnRequest r = ClaimServoOn(holder);
  if (!r.Granted()) return r;
  // The mutex is not held during the write, so flags can be read and claims tried meanwhile. If
  // the callback throws, the claim in r is destroyed and gives the flag back.
  const ServoOnWrite written = writeServoOn();
  r.writeResult = written.code;
  r.inDoubt = written.code != 0 && written.inDoubt;
  // Code 5 without doubt releases the claim. Code 5 in doubt keeps it, so Granted() is false while
  // MayBeOn() is true. A doubt reported together with code 0 was dropped above.
  if (r.writeResult != 0 && !r.inDoubt) r.claim.Release();
  return r;
}

bool SetHomingRunning(const ServoOnClaim& homing, bool running) {
  if (homing.Holder() != ServoOnHolder::Homing) return false;
  Ownership& o = State();
  std::lock_guard lock(o.mutex);
  // A claim from before a reset still names Homing, so the ticket must be checked as well as the
  // holder.
  if (!ServoOnAccess::HeldLocked(o, homing)) return false;
  g_HomingRunning.store(running ? 1 : 0);
  return true;
}

void ClearServoOwnership() {
  Ownership& o = State();
  std::lock_guard lock(o.mutex);
  o.tickets.fill(0);
  g_HomingRunning.store(0);
  o.holders.store(0);
}

int ServoOnFlag::load() const { return (State().holders.load() & Bit(holder_)) != 0 ? 1 : 0; }

void TakeServoOnFacts(Interlocks& facts) {
  const uint32_t held = State().holders.load();
  facts.jogServoOn = (held & Bit(ServoOnHolder::Jog)) != 0;
  facts.multiStepServoOn = (held & Bit(ServoOnHolder::MultiStep)) != 0;
  facts.motorTuneServoOn = (held & Bit(ServoOnHolder::MotorTune)) != 0;
  facts.homingServoOn = (held & Bit(ServoOnHolder::Homing)) != 0;
  // A separate atomic, loaded after the mask, so it may be slightly newer than the four flags.
  facts.homingRunning = g_HomingRunning.load() != 0;
  // The jog-or-tune running fact is derived: it holds while the jog or the
  // motor tuning module holds Servo ON (a stand-in's stored flag still counts).
  facts.jogOrTuneRunning = facts.jogOrTuneRunning || facts.jogServoOn || facts.motorTuneServoOn;
}

}  // namespace runtime
