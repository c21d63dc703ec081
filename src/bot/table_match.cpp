/*
 * Plays whole games between two Players in memory. Each Side's Game sends by appending the text to
 * wire_, addressed to the other Side, and deliver() hands the queue to handleMessage in order
 * until it is empty. play() sets up the roles as a link would, lets the side whose turn it is pick
 * and deliver, and reads the result from the change in the win counters.
 */
#include "bot/table_match.h"

namespace bot {

// One side: its player state, the rules, and the events the player needs;
// every text it sends goes to the table.
class TableMatch::Side : public GameEvents {
 public:
  Side(TableMatch& table, Level level, uint64_t seed)
      : player(level, seed), game(state, *this, [&table] { return table.time_; }) {
    // The lambda reads other only when a text is sent, so it may be set after both Sides exist, as
    // the constructor does.
    game.setSender([this, &table](const QByteArray& text) { table.wire_.append({other, text}); });
  }

  void cellsWanted() override { state.CardBuilt = true; }
  void opponentReady(const QByteArray&) override {
    // Observing first makes the ready announcement come after the pick it followed in the record.
    player.observe(state.CardNumbers, state.CardMarks);
    player.opponentReady();
  }

  Side* other = nullptr;
  PlayerState state;
  Player player;
  Game game;
};

TableMatch::TableMatch(Level a, Level b, uint64_t seed) : seeds_(seed) {
  a_ = std::make_unique<Side>(*this, a, seeds_.next());
  b_ = std::make_unique<Side>(*this, b, seeds_.next());
  a_->other = b_.get();
  b_->other = a_.get();
}

TableMatch::~TableMatch() = default;

Player& TableMatch::player(int which) { return which == 0 ? a_->player : b_->player; }

void TableMatch::deliver() {
  while (!wire_.isEmpty()) {
    // Handling one message may queue replies; the loop keeps taking from the front until none are
    // left.
    auto [to, text] = wire_.takeFirst();
    to->game.handleMessage(text);
  }
}

TableMatch::Result TableMatch::play(bool aIsChild) {
  Side& child = aIsChild ? *a_ : *b_;
  Side& parent = aIsChild ? *b_ : *a_;
  // As after the role commands and the name exchange.
  child.state.Role = Role::Child;
  parent.state.Role = Role::Parent;
  child.state.LinkActive = parent.state.LinkActive = true;
  parent.state.MyTurn = false;
  const int32_t childWins = child.state.OwnWins;
  const int32_t parentWins = parent.state.OwnWins;
  // Each game from a deal of its own: the clock is the dealing seed.
  time_ = static_cast<int64_t>(seeds_.next() >> 33);

  child.game.startGame();
  deliver();
  while (!child.state.GameOver || !parent.state.GameOver) {
    // Child is checked first; the loop ends when neither side may move or the mover has no free
    // cell.
    Side* mover = child.state.MyTurn && !child.state.GameOver     ? &child
                  : parent.state.MyTurn && !parent.state.GameOver ? &parent
                                                                  : nullptr;
    if (!mover) break;
    const int cell = mover->player.choose(mover->state.CardNumbers, mover->state.CardMarks);
    if (cell < 0) break;
    mover->game.pick(cell);
    // The own pick is recorded before delivery, so it precedes the opponent's reply in the record.
    mover->player.observe(mover->state.CardNumbers, mover->state.CardMarks);
    deliver();
  }
  int picks = 0;
  // Both sides' picks mark the child's card, so its marked cells count every number picked.
  for (int32_t m : child.state.CardMarks) picks += m != MarkFree;
  const int result = child.state.OwnWins > childWins    ? 1
                     : parent.state.OwnWins > parentWins ? -1
                                                         : 0;
  return {result, picks};
}

}  // namespace bot
