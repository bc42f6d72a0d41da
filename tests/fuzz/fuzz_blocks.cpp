// Fuzz harness: sequences of calls of all 27 routines with the blocks carried from call
// to call, as a host sees them.  Besides the checks of every call (checks.hpp), the
// sequence is run a second time with the published constants in stuff_ and comgrs_
// before each call instead of the host's values drawn for the first pass: every output,
// function value and reference day must come out bit for bit the same, since no routine
// reads those two blocks.
#include <memory>
#include <vector>

#include "checks.hpp"

namespace {

struct step {
  const fuzz::routine* r;
  double host_value;  // what the host writes into stuff_ and comgrs_ before the call
  std::unique_ptr<fuzz::prepared_call> call;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace fuzz;
  source s(data, size);
  const blocks_state initial = draw_blocks(s);
  std::vector<step> steps;
  while (steps.size() < 8 && s.more()) {
    const routine& r = catalogue[s.below(n_routines)];
    const double host_value = s.real();
    steps.push_back({&r, host_value, std::make_unique<prepared_call>(r, s)});
  }

  std::vector<result> first;
  blocks_state state = initial;
  for (auto& st : steps) {
    state.stuff = {st.host_value, st.host_value, st.host_value};
    state.comgrs = {st.host_value, st.host_value};
    const result a = check_common(*st.call, state);
    check_routine(*st.call, state, a);
    first.push_back(a);
    state = a.after;
  }

  state = initial;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    initialize_();
    state.stuff = stuff_;
    state.comgrs = comgrs_;
    const result b = steps[i].call->run(pattern_a, state);
    const char* name = steps[i].r->name;
    FUZZ_REQUIRE(b.args == first[i].args && b.value_bits == first[i].value_bits, name,
                 "a result depends on what stuff_ or comgrs_ held");
    FUZZ_REQUIRE(same_reference_day(b.after, first[i].after), name,
                 "the reference day depends on what stuff_ or comgrs_ held");
    state = b.after;
  }
  return 0;
}
