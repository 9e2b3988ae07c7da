// whitebox_rank_update_rows.cpp: the row operations of the rank-1 and rank-2 updates give the
// same bits under every instruction set this machine can run as the portable build (no fused
// multiply-adds, no reordering), for every length around the vector widths and rows long enough
// for the streaming bodies, and touch only the n elements they are given.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "cpu.hpp"
#include "rank_update.hpp"
#include "testing.hpp"

namespace {

using tarntest::guarded;

template <class T>
class RowOps : public ::testing::Test {};
using Types = ::testing::Types<float, double, tarn::cfloat, tarn::cdouble>;
TYPED_TEST_SUITE(RowOps, Types);

template <class T>
T random_scalar() {
  using R = tarn::real_t<T>;
  if constexpr (tarn::is_complex_v<T>) {
    return T{tarntest::uniform<R>(), tarntest::uniform<R>()};
  } else {
    return tarntest::uniform<R>();
  }
}

TYPED_TEST(RowOps, EveryInstructionSetGivesThePortableBits) {
  using T = TypeParam;
  using R = tarn::real_t<T>;
  constexpr std::size_t w = tarn::is_complex_v<T> ? 2 : 1;
  const auto &base = tarn::update::row_ops_portable<T>();
  for (tarn::isa which : {tarn::isa::avx2, tarn::isa::avx512}) {
    if (which > tarn::detected_isa()) continue;
    SCOPED_TRACE(tarn::isa_name(which));
    const auto &ops = tarn::update::row_ops_for<T>(which);
    for (std::size_t n : {0, 1, 2, 3, 5, 7, 8, 9, 15, 16, 17, 31, 33, 64, 100, 257, 1030, 2100}) {
      guarded<R> u(n * w), v(n * w), a(4 * n * w);
      u.fill_random();
      v.fill_random();
      a.fill_random();
      T s1[4], s2[4], s3[4];
      for (int r = 0; r < 4; ++r)
        s1[r] = random_scalar<T>(), s2[r] = random_scalar<T>(), s3[r] = random_scalar<T>();
      // ops 0-3 on one row, 4-7 on four rows (n apart) at once.
      for (int op = 0; op < 8; ++op) {
        std::vector<R> want(a.data(), a.data() + a.size());
        guarded<R> got(a.size());
        for (std::size_t k = 0; k < a.size(); ++k) got[k] = a[k];
        auto run = [&](const tarn::update::row_ops<T> &o, R *dst) {
          R *const rows[4] = {dst, dst + n * w, dst + 2 * n * w, dst + 3 * n * w};
          if (op == 0) o.rank1(n, s1[0], u.data(), dst);
          if (op == 1) o.rank1_conj(n, s1[0], u.data(), dst);
          if (op == 2) o.rank2(n, s1[0], u.data(), s2[0], v.data(), dst);
          if (op == 3) o.rank2_packed(n, s1[0], s2[0], s3[0], u.data(), v.data(), dst);
          if (op == 4) o.rank1_x4(n, s1, u.data(), rows);
          if (op == 5) o.rank1_conj_x4(n, s1, u.data(), rows);
          if (op == 6) o.rank2_x4(n, s1, u.data(), s2, v.data(), rows);
          if (op == 7) o.rank2_packed_x4(n, s1[0], s2, s3, u.data(), v.data(), rows);
        };
        run(base, want.data());
        run(ops, got.data());
        for (std::size_t k = 0; k < a.size(); ++k)
          ASSERT_TRUE(tarntest::same_bits(got[k], want[k])) << "op " << op << " n " << n << " real " << k;
        EXPECT_TRUE(got.guards_intact()) << "op " << op << " n " << n;
      }
    }
  }
}

}  // namespace
