// whitebox_gemm_kernels.cpp: every GEMM micro-kernel the machine can run, checked tile by tile
// against a plain evaluation (full and edge tiles, strided C, beta = 0 / 1 / other), and the
// engine run with each ISA's kernels and with shrunken block sizes, so that every block
// boundary, transposition, conjugation and layout of C is crossed on small products.
#include <cmath>
#include <limits>
#include <vector>

#include "cpu.hpp"
#include "gemm/ukernel.hpp"
#include "gemm_engine.hpp"
#include "testing.hpp"

namespace {

using tarn::cdouble;
using tarn::cfloat;
using tarn::cplx;
using tarn::real_t;
namespace tg = tarn::gemm;

constexpr tarn::isa kIsas[] = {tarn::isa::portable, tarn::isa::avx2, tarn::isa::avx512};

template <class T>
constexpr int W = tarn::is_complex_v<T> ? 2 : 1;

// Complex values of the test in double, whatever the precision.
using zd = cplx<double>;
zd operator*(zd a, zd b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
zd operator+(zd a, zd b) { return {a.re + b.re, a.im + b.im}; }

template <class T>
zd get(const real_t<T> *p, std::ptrdiff_t off) {
  if constexpr (tarn::is_complex_v<T>) {
    return {p[2 * off], p[2 * off + 1]};
  } else {
    return {p[off], 0};
  }
}
template <class T>
T make(zd v) {
  if constexpr (tarn::is_complex_v<T>) {
    return T{real_t<T>(v.re), real_t<T>(v.im)};
  } else {
    return T(v.re);
  }
}
double mag(zd v) { return std::fabs(v.re) + std::fabs(v.im); }

template <class T>
zd random_scalar() {
  return {tarntest::uniform<double>(-2, 2), tarn::is_complex_v<T> ? tarntest::uniform<double>(-2, 2) : 0.0};
}

template <class T>
class GemmKernels : public ::testing::Test {};
using Types = ::testing::Types<float, double, cfloat, cdouble>;
TYPED_TEST_SUITE(GemmKernels, Types);

// One micro-kernel call on random packed panels, compared with the plain sum.
TYPED_TEST(GemmKernels, EveryMicroKernelMatchesThePlainSum) {
  using T = TypeParam;
  using R = real_t<T>;
  const double eps = std::numeric_limits<R>::epsilon();
  for (tarn::isa which : kIsas) {
    if (which > tarn::detected_isa()) continue;
    const tg::ukernel<T> &ker = tg::kernels_for(which).template get<T>();
    SCOPED_TRACE(ker.name);
    const std::size_t MR = ker.mr, NR = ker.nr;
    for (std::size_t k : {1, 2, 7, 64}) {
      for (std::size_t m : {MR, std::size_t(1), MR - 1}) {
        // Narrow tiles run on fewer vectors: widths that end inside each vector of the row.
        for (std::size_t n : {NR, std::size_t(1), NR - 1, NR / 2, NR / 3, NR / 3 + 1}) {
          if (m == 0 || n == 0) continue;
          for (int layout = 0; layout < 3; ++layout) {  // row-major, column-major, strided
            for (int beta_kind = 0; beta_kind < 3; ++beta_kind) {
              std::vector<R> a(MR * k * W<T>), b(NR * k * W<T>);
              for (auto &x : a) x = tarntest::uniform<R>();
              for (auto &x : b) x = tarntest::uniform<R>();
              // Padding rows/columns of packed panels are zero, as the packing leaves them.
              for (std::size_t p = 0; p < k; ++p) {
                for (std::size_t i = m; i < MR; ++i)
                  for (int q = 0; q < W<T>; ++q) a[(p * MR + i) * W<T> + q] = 0;
                for (std::size_t j = n; j < NR; ++j)
                  for (int q = 0; q < W<T>; ++q) b[(p * NR + j) * W<T> + q] = 0;
              }
              const std::ptrdiff_t ld = std::ptrdiff_t((layout == 1 ? m : n) + 3);
              const std::ptrdiff_t rsc = layout == 0 ? ld : layout == 1 ? 1 : 2 * ld;
              const std::ptrdiff_t csc = layout == 0 ? 1 : layout == 1 ? ld : 2;
              const std::size_t span = std::size_t((m - 1) * rsc + (n - 1) * csc + 1);
              tarntest::guarded<R> c(span * W<T>);
              // Elements of C outside the tile keep the guard; those inside get values.
              for (std::size_t i = 0; i < m; ++i)
                for (std::size_t j = 0; j < n; ++j)
                  for (int q = 0; q < W<T>; ++q) c[(i * rsc + j * csc) * W<T> + q] = tarntest::uniform<R>();
              const std::vector<R> c0(c.data(), c.data() + c.size());
              const zd alpha = random_scalar<T>();
              const zd beta = beta_kind == 0 ? zd{0, 0} : beta_kind == 1 ? zd{1, 0} : random_scalar<T>();
              const T al = make<T>(alpha), be = make<T>(beta);
              ker.fn(k, &al, a.data(), b.data(), &be, c.data(), rsc, csc, m, n);
              ASSERT_TRUE(c.guards_intact());
              for (std::size_t x = 0; x < c.size(); ++x) {
                bool inside = false;
                for (std::size_t i = 0; i < m && !inside; ++i)
                  for (std::size_t j = 0; j < n && !inside; ++j)
                    inside = x / W<T> == std::size_t(i * rsc + j * csc);
                if (!inside) {
                  ASSERT_TRUE(tarntest::same_bits(c[x], c0[x])) << "wrote outside the tile at " << x;
                }
              }
              for (std::size_t i = 0; i < m; ++i) {
                for (std::size_t j = 0; j < n; ++j) {
                  zd sum{0, 0};
                  double bound = 0;
                  for (std::size_t p = 0; p < k; ++p) {
                    const zd ai = get<T>(a.data(), std::ptrdiff_t(p * MR + i));
                    const zd bj = get<T>(b.data(), std::ptrdiff_t(p * NR + j));
                    sum = sum + ai * bj;
                    bound += mag(ai) * mag(bj);
                  }
                  const std::ptrdiff_t off = std::ptrdiff_t(i) * rsc + std::ptrdiff_t(j) * csc;
                  const zd cold = get<T>(c0.data(), off);
                  const zd want = alpha * sum + beta * cold;
                  const zd got = get<T>(c.data(), off);
                  const double tol = 4 * eps * double(k + 4) * (mag(alpha) * bound + mag(beta) * mag(cold));
                  ASSERT_LE(std::fabs(got.re - want.re), tol) << "m=" << m << " n=" << n << " k=" << k;
                  ASSERT_LE(std::fabs(got.im - want.im), tol) << "m=" << m << " n=" << n << " k=" << k;
                }
              }
            }
          }
        }
      }
    }
  }
}

// A kernel's row variant (row_fn) against its one-tile kernel called tile by tile: the same
// bits in every element, for every beta kind and depth, and nothing written between the tiles'
// rows (C's row padding holds guards) or past the row.
TYPED_TEST(GemmKernels, RowKernelsMatchTheTileKernelBitForBit) {
  using T = TypeParam;
  using R = real_t<T>;
  int checked = 0;
  for (tarn::isa which : kIsas) {
    if (which > tarn::detected_isa()) continue;
    const tg::ukernel<T> &ker = tg::kernels_for(which).template get<T>();
    if (ker.row == nullptr) continue;
    SCOPED_TRACE(ker.name);
    const std::size_t MR = ker.mr, NR = ker.nr;
    for (std::size_t k : {1, 3, 17, 64}) {
      for (std::size_t tiles : {1, 2, 5}) {
        for (int beta_kind = 0; beta_kind < 3; ++beta_kind) {
          std::vector<R> a(MR * k * W<T>), b(tiles * NR * k * W<T>);
          for (auto &x : a) x = tarntest::uniform<R>();
          for (auto &x : b) x = tarntest::uniform<R>();
          const std::ptrdiff_t rsc = std::ptrdiff_t(tiles * NR + 3);
          const std::size_t span = std::size_t(rsc) * MR;
          tarntest::guarded<R> c(span * W<T>), want(span * W<T>);
          for (std::size_t i = 0; i < MR; ++i)
            for (std::size_t j = 0; j < tiles * NR; ++j)
              for (int q = 0; q < W<T>; ++q)
                c[(i * std::size_t(rsc) + j) * W<T> + q] = want[(i * std::size_t(rsc) + j) * W<T> + q] =
                    tarntest::uniform<R>();
          const T al = make<T>(random_scalar<T>());
          const T be = make<T>(beta_kind == 0 ? zd{0, 0} : beta_kind == 1 ? zd{1, 0} : random_scalar<T>());
          for (std::size_t t = 0; t < tiles; ++t)
            ker.fn(k, &al, a.data(), b.data() + t * NR * k * W<T>, &be, want.data() + t * NR * W<T>, rsc, 1,
                   MR, NR);
          ker.row(k, tiles, &al, a.data(), b.data(), &be, c.data(), rsc);
          ASSERT_TRUE(c.guards_intact());
          for (std::size_t x = 0; x < c.size(); ++x) {
            ASSERT_TRUE(tarntest::same_bits(c[x], want[x]))
                << "k=" << k << " tiles=" << tiles << " beta kind " << beta_kind << " at " << x;
          }
          ++checked;
        }
      }
    }
  }
  // The AVX2 kernels have row variants: on a machine that runs them, they were checked.
  if (tarn::detected_isa() >= tarn::isa::avx2) {
    EXPECT_GT(checked, 0);
  }
}

// An edge tile (m < MR rows, n <= NR columns) has the bits of the same rows of the whole tile:
// the kernels that compute edge tiles on fewer rows (or fewer vectors) keep each element's sum.
// The A panel's rows past m hold values (not the packing's zeros), which must not matter.
TYPED_TEST(GemmKernels, EdgeTilesMatchWholeTilesBitForBit) {
  using T = TypeParam;
  using R = real_t<T>;
  for (tarn::isa which : kIsas) {
    if (which > tarn::detected_isa()) continue;
    const tg::ukernel<T> &ker = tg::kernels_for(which).template get<T>();
    SCOPED_TRACE(ker.name);
    const std::size_t MR = ker.mr, NR = ker.nr;
    for (std::size_t k : {1, 5, 33}) {
      std::vector<R> a(MR * k * W<T>), b(NR * k * W<T>);
      for (auto &x : a) x = tarntest::uniform<R>();
      for (auto &x : b) x = tarntest::uniform<R>();
      for (std::size_t m = 1; m <= MR; ++m) {
        for (std::size_t n : {NR, std::size_t(1), NR - 1, NR / 2 + 1}) {
          if (n == 0) continue;
          for (int beta_kind = 0; beta_kind < 3; ++beta_kind) {
            const std::ptrdiff_t rsc = std::ptrdiff_t(NR + 2);
            tarntest::guarded<R> c(MR * std::size_t(rsc) * W<T>), whole(MR * std::size_t(rsc) * W<T>);
            for (std::size_t x = 0; x < c.size(); ++x) c[x] = whole[x] = tarntest::uniform<R>();
            const std::vector<R> c0(c.data(), c.data() + c.size());
            const T al = make<T>(random_scalar<T>());
            const T be = make<T>(beta_kind == 0 ? zd{0, 0} : beta_kind == 1 ? zd{1, 0} : random_scalar<T>());
            ker.fn(k, &al, a.data(), b.data(), &be, whole.data(), rsc, 1, MR, n);
            ker.fn(k, &al, a.data(), b.data(), &be, c.data(), rsc, 1, m, n);
            ASSERT_TRUE(c.guards_intact());
            for (std::size_t i = 0; i < MR; ++i) {
              for (std::size_t j = 0; j < std::size_t(rsc); ++j) {
                for (int q = 0; q < W<T>; ++q) {
                  const std::size_t x = (i * std::size_t(rsc) + j) * W<T> + std::size_t(q);
                  // Inside the m x n part: the whole tile's bits; outside it: untouched.
                  ASSERT_TRUE(tarntest::same_bits(c[x], i < m && j < n ? whole[x] : c0[x]))
                      << "m=" << m << " n=" << n << " k=" << k << " at (" << i << ", " << j << ")";
                }
              }
            }
          }
        }
      }
    }
  }
}

// A strided operand in a guarded buffer: element (i, j) at base[i*rs + j*cs], with strides of
// either sign (the base pointer then sits inside the buffer).
template <class T>
struct strided_matrix {
  using R = real_t<T>;
  std::size_t rows, cols;
  std::ptrdiff_t rs, cs, origin;
  tarntest::guarded<R> buf;
  static std::size_t extent(std::size_t r, std::size_t c, std::ptrdiff_t rs, std::ptrdiff_t cs) {
    const auto a = [](std::ptrdiff_t x) { return x < 0 ? -x : x; };
    return r == 0 || c == 0 ? 1
                            : std::size_t(std::ptrdiff_t(r - 1) * a(rs) + std::ptrdiff_t(c - 1) * a(cs) + 1);
  }
  strided_matrix(std::size_t r, std::size_t c, std::ptrdiff_t rs_, std::ptrdiff_t cs_)
      : rows(r),
        cols(c),
        rs(rs_),
        cs(cs_),
        origin((rs_ < 0 && r > 0 ? -rs_ * std::ptrdiff_t(r - 1) : 0) +
               (cs_ < 0 && c > 0 ? -cs_ * std::ptrdiff_t(c - 1) : 0)),
        buf(extent(r, c, rs_, cs_) * W<T>) {
    for (std::size_t i = 0; i < r; ++i)
      for (std::size_t j = 0; j < c; ++j)
        for (int q = 0; q < W<T>; ++q)
          base()[(std::ptrdiff_t(i) * rs + std::ptrdiff_t(j) * cs) * W<T> + q] = tarntest::uniform<R>();
  }
  R *base() { return buf.data() + origin * W<T>; }
  zd at(std::size_t i, std::size_t j) {
    return get<T>(base(), std::ptrdiff_t(i) * rs + std::ptrdiff_t(j) * cs);
  }
};

struct engine_case {
  std::size_t M, N, K;
  int a_layout, b_layout, c_layout;  // 0: rows, 1: columns (transposed), 2: negative row stride
  bool conja, conjb;
};

template <class T>
void check_engine(const tg::ukernel<T> &ker, const engine_case &ec) {
  using R = real_t<T>;
  const auto strides = [](int layout, std::size_t r, std::size_t c, std::ptrdiff_t pad) {
    const std::ptrdiff_t ldr = std::ptrdiff_t(c) + pad, ldc = std::ptrdiff_t(r) + pad;
    return layout == 0   ? std::pair<std::ptrdiff_t, std::ptrdiff_t>{ldr, 1}
           : layout == 1 ? std::pair<std::ptrdiff_t, std::ptrdiff_t>{1, ldc}
                         : std::pair<std::ptrdiff_t, std::ptrdiff_t>{-ldr, 1};
  };
  const auto sa = strides(ec.a_layout, ec.M, ec.K, 2), sb = strides(ec.b_layout, ec.K, ec.N, 1),
             sc = strides(ec.c_layout, ec.M, ec.N, 3);
  strided_matrix<T> A(ec.M, ec.K, sa.first, sa.second), B(ec.K, ec.N, sb.first, sb.second),
      C(ec.M, ec.N, sc.first, sc.second);
  strided_matrix<T> C0 = C;
  const zd alpha = random_scalar<T>(), beta = random_scalar<T>();
  tg::gemm_with<T>(ker, ec.M, ec.N, ec.K, make<T>(alpha), A.base(), A.rs, A.cs, ec.conja, B.base(), B.rs,
                   B.cs, ec.conjb, make<T>(beta), C.base(), C.rs, C.cs);
  ASSERT_TRUE(C.buf.guards_intact());
  const double eps = std::numeric_limits<R>::epsilon();
  for (std::size_t i = 0; i < ec.M; ++i) {
    for (std::size_t j = 0; j < ec.N; ++j) {
      zd sum{0, 0};
      double bound = 0;
      for (std::size_t p = 0; p < ec.K; ++p) {
        zd a = A.at(i, p), b = B.at(p, j);
        if (ec.conja) a.im = -a.im;
        if (ec.conjb) b.im = -b.im;
        sum = sum + a * b;
        bound += mag(a) * mag(b);
      }
      const zd want = alpha * sum + beta * C0.at(i, j), got = C.at(i, j);
      const double tol = 4 * eps * double(ec.K + 4) * (mag(alpha) * bound + mag(beta) * mag(C0.at(i, j)));
      ASSERT_LE(std::fabs(got.re - want.re), tol) << ker.name << " (" << i << "," << j << ")";
      ASSERT_LE(std::fabs(got.im - want.im), tol) << ker.name << " (" << i << "," << j << ")";
    }
  }
}

// The kernel sets' transposing copies (A side: mr-index panels, B side: nr) against their
// definition dst[p*P + i] = src[i*si + p], bit for bit, at depths around their 2-, 4- and
// 8-step blocks, with the source's row padding poisoned (it must not be read into the panel)
// and nothing written past the panel.
TYPED_TEST(GemmKernels, TransposingCopiesMatchTheirDefinition) {
  using T = TypeParam;
  using R = real_t<T>;
  const R nan = std::numeric_limits<R>::quiet_NaN();
  for (tarn::isa which : kIsas) {
    if (which > tarn::detected_isa()) continue;
    const tg::ukernel<T> &ker = tg::kernels_for(which).template get<T>();
    const struct {
      tg::pack_fn<T> fn;
      std::size_t P;
    } sides[] = {{ker.pack_a, ker.mr}, {ker.pack_b, ker.nr}};
    for (const auto &side : sides) {
      if (side.fn == nullptr) continue;
      for (std::size_t len : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 40, 67}) {
        const std::ptrdiff_t si = std::ptrdiff_t(len) + 3;
        tarntest::guarded<R> src(side.P * std::size_t(si) * W<T>);
        src.fill_random();
        for (std::size_t i = 0; i < side.P; ++i)
          for (std::ptrdiff_t x = std::ptrdiff_t(len) * W<T>; x < si * W<T>; ++x)
            src[i * si * W<T> + x] = nan;
        tarntest::guarded<R> dst(len * side.P * W<T>);
        side.fn(len, src.data(), si, dst.data());
        ASSERT_TRUE(dst.guards_intact()) << ker.name << " P=" << side.P << " len=" << len;
        for (std::size_t p = 0; p < len; ++p) {
          for (std::size_t i = 0; i < side.P; ++i) {
            for (int q = 0; q < W<T>; ++q) {
              const R want = src[(i * std::size_t(si) + p) * W<T> + q];
              const R got = dst[(p * side.P + i) * W<T> + q];
              ASSERT_TRUE(tarntest::same_bits(got, want))
                  << ker.name << " P=" << side.P << " len=" << len << " (" << i << "," << p << ")";
            }
          }
        }
      }
    }
  }
}

// Block sizes shrunk to a few tiles: products of a few dozen elements cross every loop of
// the engine (several mc, kc and nc blocks, edge tiles in both directions). The same products
// then run with the unpacked small-product tiles enabled, which take the cases whose op(B)
// and C have contiguous rows (and no conjugation).
TYPED_TEST(GemmKernels, EngineCrossesEveryBlockBoundary) {
  using T = TypeParam;
  for (tarn::isa which : kIsas) {
    if (which > tarn::detected_isa()) continue;
    const tg::ukernel<T> &registered = tg::kernels_for(which).template get<T>();
    tg::ukernel<T> ker = registered;
    ker.mc = 2 * ker.mr;
    ker.kc = 11;  // whole 4- and 8-step blocks of the transposing copies, and a remainder
    ker.nc = 2 * ker.nr;
    const std::size_t MR = ker.mr, NR = ker.nr;
    const engine_case cases[] = {
        {2 * MR + 1, 2 * NR + 1, 11, 0, 0, 0, false, false},
        {5 * MR - 1, 4 * NR + 3, 16, 1, 1, 0, true, false},
        {MR, NR, 5, 0, 1, 1, false, true},
        {3 * MR + 2, NR - 1, 6, 2, 0, 2, true, true},
        {MR - 1, 3 * NR, 21, 1, 2, 1, false, false},
        {1, 2 * NR + 5, 9, 0, 0, 0, true, true},
        {4 * MR + 3, 1, 13, 1, 0, 0, false, true},
        {2 * MR - 1, 2 * NR - 3, 40, 2, 2, 0, false, false},
        {3 * MR + 1, 2 * NR + 1, 30, 0, 1, 0, false, false},
        {3 * MR, NR + 1, 7, 1, 0, 0, false, false},
        {2 * MR + 1, NR + NR / 2, 9, 0, 0, 0, false, false},
        {MR + 2, 2 * NR + NR / 3, 8, 0, 0, 0, false, false},
    };
    for (bool unpacked : {false, true}) {
      ker.direct = unpacked ? registered.direct : nullptr;
      for (const engine_case &ec : cases) {
        check_engine<T>(ker, ec);
        if (::testing::Test::HasFatalFailure()) return;
      }
    }
  }
}

// Symmetric / Hermitian operands (one stored triangle, the other filled with NaN, as is a
// Hermitian diagonal's imaginary part: none of it may be read) and triangular regions of C
// (the elements outside keep their bits), through the engine with shrunken blocks.
struct region_case {
  std::size_t M, N, K;
  int mirrored;  // 0: neither operand, 1: A (K = M), 2: B (K = N)
  bool upper_stored, herm;
  tg::region which;
  bool c_by_columns;
};

template <class T>
void check_region(const tg::ukernel<T> &ker, const region_case &rc) {
  using R = real_t<T>;
  const R nan = std::numeric_limits<R>::quiet_NaN();
  strided_matrix<T> A(rc.M, rc.K, std::ptrdiff_t(rc.K) + 1, 1), B(rc.K, rc.N, std::ptrdiff_t(rc.N) + 2, 1);
  strided_matrix<T> C = rc.c_by_columns ? strided_matrix<T>(rc.M, rc.N, 1, std::ptrdiff_t(rc.M) + 1)
                                        : strided_matrix<T>(rc.M, rc.N, std::ptrdiff_t(rc.N) + 3, 1);
  strided_matrix<T> &S = rc.mirrored == 1 ? A : B;
  const bool herm = tarn::is_complex_v<T> && rc.herm;
  const auto stored_at = [&](std::size_t i, std::size_t j) { return rc.upper_stored ? i <= j : i >= j; };
  // The full matrix the stored triangle stands for, then the unread parts poisoned.
  std::vector<zd> full;
  if (rc.mirrored != 0) {
    const std::size_t n = S.rows;
    full.resize(n * n);
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = 0; j < n; ++j) {
        zd v = stored_at(i, j) ? S.at(i, j) : S.at(j, i);
        if (!stored_at(i, j) && herm) v.im = -v.im;
        if (i == j && herm) v.im = 0;
        full[i * n + j] = v;
      }
    }
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = 0; j < n; ++j) {
        R *e = S.base() + (std::ptrdiff_t(i) * S.rs + std::ptrdiff_t(j) * S.cs) * W<T>;
        if (!stored_at(i, j)) {
          for (int q = 0; q < W<T>; ++q) e[q] = nan;
        } else if (i == j && herm) {
          e[1] = nan;
        }
      }
    }
  }
  const auto value = [&](strided_matrix<T> &X, bool is_mirrored, std::size_t i, std::size_t j) {
    return is_mirrored ? full[i * X.rows + j] : X.at(i, j);
  };
  const auto in_region = [&](std::size_t i, std::size_t j) {
    return rc.which == tg::region::full || (rc.which == tg::region::upper ? i <= j : i >= j);
  };
  strided_matrix<T> C0 = C;
  const zd alpha = random_scalar<T>(), beta = random_scalar<T>();
  const tg::stored tri = rc.upper_stored ? tg::stored::upper : tg::stored::lower;
  tg::operand<T> a{A.base(), A.rs, A.cs, false}, b{B.base(), B.rs, B.cs, false};
  if (rc.mirrored == 1) a = {A.base(), A.rs, A.cs, false, tri, herm};
  if (rc.mirrored == 2) b = {B.base(), B.rs, B.cs, false, tri, herm};
  tg::gemm_with<T>(ker, rc.M, rc.N, rc.K, make<T>(alpha), a, b, make<T>(beta), C.base(), C.rs, C.cs,
                   rc.which);
  ASSERT_TRUE(C.buf.guards_intact());
  const double eps = std::numeric_limits<R>::epsilon();
  for (std::size_t i = 0; i < rc.M; ++i) {
    for (std::size_t j = 0; j < rc.N; ++j) {
      const zd got = C.at(i, j), old = C0.at(i, j);
      if (!in_region(i, j)) {
        ASSERT_TRUE(got.re == old.re && got.im == old.im) << ker.name << " touched (" << i << "," << j << ")";
        continue;
      }
      zd sum{0, 0};
      double bound = 0;
      for (std::size_t p = 0; p < rc.K; ++p) {
        const zd x = value(A, rc.mirrored == 1, i, p), y = value(B, rc.mirrored == 2, p, j);
        sum = sum + x * y;
        bound += mag(x) * mag(y);
      }
      const zd want = alpha * sum + beta * old;
      const double tol = 4 * eps * double(rc.K + 4) * (mag(alpha) * bound + mag(beta) * mag(old));
      ASSERT_LE(std::fabs(got.re - want.re), tol) << ker.name << " (" << i << "," << j << ")";
      ASSERT_LE(std::fabs(got.im - want.im), tol) << ker.name << " (" << i << "," << j << ")";
    }
  }
}

TYPED_TEST(GemmKernels, EngineMirroredOperandsAndTriangularRegions) {
  using T = TypeParam;
  using tg::region;
  for (tarn::isa which : kIsas) {
    if (which > tarn::detected_isa()) continue;
    const tg::ukernel<T> &registered = tg::kernels_for(which).template get<T>();
    tg::ukernel<T> ker = registered;
    ker.mc = 2 * ker.mr;
    ker.kc = 5;
    ker.nc = 2 * ker.nr;
    const std::size_t MR = ker.mr, NR = ker.nr;
    const std::size_t n1 = 2 * NR + 3, n2 = 3 * MR + 1;
    const region_case cases[] = {
        {n1, n1, 7, 0, true, false, region::upper, false},
        {n1, n1, 9, 0, true, false, region::lower, false},
        {n2, n2, 12, 0, true, false, region::upper, true},
        {n2, n2 + 5, 4, 0, true, false, region::lower, false},
        {n1 + 4, n1, 3, 0, true, false, region::upper, false},
        {n2, NR + 2, n2, 1, true, false, region::full, false},
        {n2, 2 * NR - 1, n2, 1, false, true, region::full, false},
        {MR + 3, n1, n1, 2, true, true, region::full, false},
        {2 * MR + 1, n2, n2, 2, false, false, region::full, true},
        {n1, n1, n1, 1, false, true, region::upper, false},
        {n2, n2, n2, 2, true, false, region::lower, true},
    };
    for (bool unpacked : {false, true}) {
      ker.direct = unpacked ? registered.direct : nullptr;
      for (const region_case &rc : cases) {
        check_region<T>(ker, rc);
        if (::testing::Test::HasFatalFailure()) return;
      }
    }
  }
}

// The in-place triangular product with shrunken blocks: several row, depth and column blocks,
// every side / triangle / transposition, unit and non-unit diagonals. The triangle's zero part
// and a unit diagonal hold NaN (never read); the result must match the product with the old B.
struct triangular_case {
  std::size_t M, N;
  bool left, upper, trans, unit;
};

template <class T>
void check_triangular(const tg::ukernel<T> &ker, const triangular_case &tc) {
  using R = real_t<T>;
  const R nan = std::numeric_limits<R>::quiet_NaN();
  const std::size_t n = tc.left ? tc.M : tc.N;
  strided_matrix<T> A(n, n, std::ptrdiff_t(n) + 1, 1), B(tc.M, tc.N, std::ptrdiff_t(tc.N) + 2, 1);
  const bool conj = tarn::is_complex_v<T> && tc.trans;  // the conjugate transpose for complex data
  // op(A) in double; the unread elements of A poisoned.
  std::vector<zd> op(n * n);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      const bool stored = tc.upper ? i <= j : i >= j;
      zd v = stored ? A.at(i, j) : zd{0, 0};
      if (i == j && tc.unit) v = {1, 0};
      if (conj) v.im = -v.im;
      op[tc.trans ? j * n + i : i * n + j] = v;
      if (!stored || (i == j && tc.unit)) {
        R *e = A.base() + (std::ptrdiff_t(i) * A.rs + std::ptrdiff_t(j) * A.cs) * W<T>;
        for (int q = 0; q < W<T>; ++q) e[q] = nan;
      }
    }
  }
  strided_matrix<T> B0 = B;
  const zd alpha = random_scalar<T>();
  tg::operand<T> t =
      tc.trans ? tg::operand<T>{A.base(), A.cs, A.rs, conj} : tg::operand<T>{A.base(), A.rs, A.cs, false};
  t.tri = tc.upper != tc.trans ? tg::stored::upper : tg::stored::lower;
  t.zero_other = true;
  t.unit = tc.unit;
  ASSERT_TRUE(tg::triangular_product_with<T>(ker, tc.left, tc.M, tc.N, make<T>(alpha), t, B.base(), B.rs));
  ASSERT_TRUE(B.buf.guards_intact());
  const double eps = std::numeric_limits<R>::epsilon();
  for (std::size_t i = 0; i < tc.M; ++i) {
    for (std::size_t j = 0; j < tc.N; ++j) {
      zd sum{0, 0};
      double bound = 0;
      for (std::size_t p = 0; p < n; ++p) {
        const zd x = tc.left ? op[i * n + p] : B0.at(i, p), y = tc.left ? B0.at(p, j) : op[p * n + j];
        sum = sum + x * y;
        bound += mag(x) * mag(y);
      }
      const zd want = alpha * sum, got = B.at(i, j);
      const double tol = 4 * eps * double(n + 4) * mag(alpha) * bound;
      ASSERT_LE(std::fabs(got.re - want.re), tol) << ker.name << " (" << i << "," << j << ")";
      ASSERT_LE(std::fabs(got.im - want.im), tol) << ker.name << " (" << i << "," << j << ")";
    }
  }
}

TYPED_TEST(GemmKernels, InPlaceTriangularProductCrossesEveryBlock) {
  using T = TypeParam;
  for (tarn::isa which : kIsas) {
    if (which > tarn::detected_isa()) continue;
    tg::ukernel<T> ker = tg::kernels_for(which).template get<T>();
    const std::size_t MR = ker.mr, NR = ker.nr;
    ker.mc = 2 * MR;
    ker.nc = 2 * NR;
    ker.kc = 2 * (MR > NR ? MR : NR) + 1;  // rounded down to a multiple of MR or NR inside
    for (bool left : {true, false}) {
      for (bool upper : {true, false}) {
        for (bool trans : {false, true}) {
          const bool unit = upper == trans;
          const triangular_case cases[] = {
              {5 * MR + 3, 2 * NR + 5, left, upper, trans, unit},
              {3 * MR - 1, 5 * NR + 1, left, upper, trans, !unit},
              {1, 1, left, upper, trans, unit},
          };
          for (const triangular_case &tc : cases) {
            check_triangular<T>(ker, tc);
            if (::testing::Test::HasFatalFailure()) return;
          }
        }
      }
    }
  }
}

// The registry entries with their real block sizes, through the public engine entry point
// under each forced ISA, on a product that crosses kc.
TYPED_TEST(GemmKernels, EngineUnderEachForcedIsa) {
  using T = TypeParam;
  for (tarn::isa which : kIsas) {
    tarn::scoped_isa force(which);
    if (!force.ok()) continue;
    ASSERT_EQ(tarn::active_isa(), which);
    const tg::ukernel<T> &ker = tg::kernels_for(which).template get<T>();
    check_engine<T>(ker, {37, 2 * ker.nr + 3, ker.kc + 9, 0, 1, 0, true, false});
    // The public entry point picks the same kernels.
    using R = real_t<T>;
    strided_matrix<T> A(9, 20, 20, 1), B(20, 11, 11, 1), C(9, 11, 11, 1);
    strided_matrix<T> C2 = C;
    const T one = tarn::one<T>();
    tg::gemm<T>(9, 11, 20, one, {A.base(), A.rs, A.cs, false}, {B.base(), B.rs, B.cs, false}, one, C.base(),
                11, 1);
    tg::gemm_with<T>(ker, 9, 11, 20, one, A.base(), A.rs, A.cs, false, B.base(), B.rs, B.cs, false, one,
                     C2.base(), 11, 1);
    for (std::size_t x = 0; x < C.buf.size(); ++x) ASSERT_TRUE(tarntest::same_bits<R>(C.buf[x], C2.buf[x]));
  }
}

}  // namespace
