#include "bot/table_match.h"

namespace bot {

// One side: its player state, the rules, and a window that shows nothing
// and hands every sent text to the table.
class TableMatch::Side : public GameWindow {
 public:
  Side(TableMatch& table, Level level, uint64_t seed)
      : table_(table), player(level, seed), game(state, *this, [&table] { return table.time_; }) {}

  void BuildCells() override { state.CardBuilt = true; }
  void setCellCaption(int, const QByteArray&) override {}
  void setCellColour(int, CellColour) override {}
  void setStatusText(int, const QByteArray&) override {}
  void setStartEnabled(bool) override {}
  void okBox(const QByteArray&, const QByteArray&) override {}
  void questionBox(const QByteArray&, const QByteArray&) override {}
  void SendToOpponent(const QByteArray& text) override {
    table_.wire_.append({other, text});
  }

  // What the link's dispatch does with the messages of a game.
  void HandleMessage(const QByteArray& text) {
    const auto at = [&](qsizetype i) { return i < text.size() ? text[i] : '\0'; };
    switch (at(0)) {
      case 'O':
        game.StartGame();
        break;
      case 'P':
        player.observe(state.CardNumbers, state.CardMarks);
        player.opponentReady();
        break;
      case 'S': {
        const char d1 = at(5), d2 = at(6);
        const int32_t n = ((d1 == '1' || d1 == '2') && d2 != '\0') ? (d1 & 0x0F) * 10 + (d2 & 0x0F)
                                                                   : (d1 & 0x0F);
        game.OpponentPicked(n);
        break;
      }
      case 'W':
        ++state.OpponentWins;
        state.GameOver = true;
        break;
      case 'D':
        state.GameOver = true;
        break;
      default:
        break;
    }
  }

  TableMatch& table_;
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
    auto [to, text] = wire_.takeFirst();
    to->HandleMessage(text);
  }
}

TableMatch::Result TableMatch::play(bool aIsChild) {
  Side& child = aIsChild ? *a_ : *b_;
  Side& parent = aIsChild ? *b_ : *a_;
  // As after the role commands and the name exchange.
  child.state.Role = RoleChild;
  parent.state.Role = RoleParent;
  child.state.LinkActive = parent.state.LinkActive = true;
  parent.state.MyTurn = false;
  const int32_t childWins = child.state.OwnWins;
  const int32_t parentWins = parent.state.OwnWins;
  // Each game from a deal of its own: the clock is the dealing seed.
  time_ = static_cast<int64_t>(seeds_.next() >> 33);

  child.game.StartGame();
  deliver();
  while (!child.state.GameOver || !parent.state.GameOver) {
    Side* mover = child.state.MyTurn && !child.state.GameOver     ? &child
                  : parent.state.MyTurn && !parent.state.GameOver ? &parent
                                                                  : nullptr;
    if (!mover) break;
    const int cell = mover->player.choose(mover->state.CardNumbers, mover->state.CardMarks);
    if (cell < 0) break;
    mover->game.LNumberDblClick(cell);
    mover->player.observe(mover->state.CardNumbers, mover->state.CardMarks);
    deliver();
  }
  int picks = 0;
  for (int32_t m : child.state.CardMarks) picks += m != MarkFree;
  const int result = child.state.OwnWins > childWins    ? 1
                     : parent.state.OwnWins > parentWins ? -1
                                                         : 0;
  return {result, picks};
}

}  // namespace bot
