// whitebox_level3_allocation_failure.cpp: level 3 when its scratch memory cannot be had. The
// program's own aligned_alloc (which the library, linked statically, calls instead of the C
// library's) fails on demand for the thread under test: every request, or only the k-th of a
// call sequence. gemm, symm/hemm, the rank-k and rank-2k updates and trmm/trsm must still give
// the reference's results, touch nothing outside their outputs, and (under LeakSanitizer in
// the sanitizer builds) leak nothing. Each scenario runs on a fresh thread, whose packing buffer
// cache starts empty.
#include <stdlib.h>

#include <atomic>
#include <thread>

#include "level3_ops_support.hpp"

namespace {

// The failure policy, for the armed thread only: 0 fails every request, k > 0 only the k-th.
thread_local bool armed = false;
thread_local long fail_at = 0;
std::atomic<long> requests{0}, refused{0};

}  // namespace

extern "C" void *aligned_alloc(size_t alignment, size_t size) {
  if (armed) {
    const long n = ++requests;
    if (fail_at == 0 || fail_at == n) {
      ++refused;
      return nullptr;
    }
  }
  void *p = nullptr;
  // posix_memalign wants a multiple of the pointer size; the library asks for 64 or 4096.
  if (alignment < sizeof(void *)) alignment = sizeof(void *);
  return posix_memalign(&p, alignment, size) == 0 ? p : nullptr;
}

namespace {

using namespace l3test;

template <class P>
void *ours_gemm() {
  if constexpr (P::letter == 's') return reinterpret_cast<void *>(tarn_blas_raw_sgemm);
  if constexpr (P::letter == 'd') return reinterpret_cast<void *>(tarn_blas_raw_dgemm);
  if constexpr (P::letter == 'c') return reinterpret_cast<void *>(tarn_blas_raw_cgemm);
  return reinterpret_cast<void *>(tarn_blas_raw_zgemm);
}

// gemm on a product large enough to be packed in several blocks.
template <class P>
void gemm_case(int ta, int tb, std::size_t M, std::size_t N, std::size_t K, scal alpha, scal beta) {
  using R = typename P::real;
  const bool na = ta == CblasNoTrans, nb = tb == CblasNoTrans;
  mat<P> A(na ? M : K, na ? K : M, pick_pad()), B(nb ? K : N, nb ? N : K, pick_pad()), C(M, N, pick_pad());
  A.fill_all();
  B.fill_all();
  C.fill_all();
  const mat<P> before = C;
  mat<P> ref = C;
  const std::string what = std::string(1, P::letter) + "gemm " + std::to_string(M) + "x" + std::to_string(N) +
                           "x" + std::to_string(K) + " ta " + std::to_string(ta) + " tb " +
                           std::to_string(tb);
  if constexpr (P::complex) {
    const cpx<P> al = to_cpx<P>(alpha), be = to_cpx<P>(beta);
    using ours_fn = void (*)(int, int, std::size_t, std::size_t, std::size_t, const void *, const R *, int,
                             const R *, int, const void *, R *, int);
    using ref_fn = void (*)(int, int, int, int, int, int, const void *, const R *, int, const R *, int,
                            const void *, R *, int);
    reinterpret_cast<ours_fn>(ours_gemm<P>())(ta, tb, M, N, K, &al, A.data(), A.ldi(), B.data(), B.ldi(), &be,
                                              C.data(), C.ldi());
    tarntest::ref<ref_fn>(P::name("gemm").c_str())(tarntest::RowMajor, ta, tb, int(M), int(N), int(K), &al,
                                                   A.data(), A.ldi(), B.data(), B.ldi(), &be, ref.data(),
                                                   ref.ldi());
  } else {
    using ours_fn = void (*)(int, int, std::size_t, std::size_t, std::size_t, R, const R *, int, const R *,
                             int, R, R *, int);
    using ref_fn = void (*)(int, int, int, int, int, int, R, const R *, int, const R *, int, R, R *, int);
    reinterpret_cast<ours_fn>(ours_gemm<P>())(ta, tb, M, N, K, R(alpha.re), A.data(), A.ldi(), B.data(),
                                              B.ldi(), R(beta.re), C.data(), C.ldi());
    tarntest::ref<ref_fn>(P::name("gemm").c_str())(tarntest::RowMajor, ta, tb, int(M), int(N), int(K),
                                                   R(alpha.re), A.data(), A.ldi(), B.data(), B.ldi(),
                                                   R(beta.re), ref.data(), ref.ldi());
  }
  expect_matches(
      C, ref, before, [](std::size_t, std::size_t) { return true; },
      tolerance<P>(K, magnitude(alpha) + magnitude(beta)), what);
}

// One of every operation family, on shapes that cross the engine's and the drivers' blocks.
void all_operations() {
  gemm_case<D>(CblasNoTrans, CblasTrans, 300, 140, 270, {1.5, 0}, {0.5, 0});
  gemm_case<S>(CblasTrans, CblasNoTrans, 70, 530, 90, {-1, 0}, {1, 0});
  gemm_case<Z>(CblasConjTrans, CblasNoTrans, 130, 90, 200, {0.5, 1}, {0, 1});
  gemm_case<Cc>(CblasNoTrans, CblasNoTrans, 65, 70, 300, {1, -1}, {0, 0});
  symm_case<D>(false, CblasLeft, CblasUpper, 70, 37, {1.5, 0}, {0.5, 0});
  symm_case<Z>(true, CblasRight, CblasLower, 45, 80, {0.5, 1}, {0, 1});
  rank_case<D>(false, false, CblasUpper, CblasNoTrans, 97, 21, {1, 0}, {0.5, 0});
  rank_case<Z>(true, true, CblasLower, CblasConjTrans, 66, 17, {1.5, 0}, {2, 0});
  tri_case<D>(false, CblasLeft, CblasUpper, CblasNoTrans, CblasNonUnit, 150, 40, {1.5, 0});
  tri_case<S>(true, CblasRight, CblasLower, CblasTrans, CblasUnit, 35, 140, {-1, 0});
  tri_case<Z>(true, CblasLeft, CblasLower, CblasConjTrans, CblasNonUnit, 130, 34, {0.5, 1});
}

// Runs all_operations on a fresh thread under the given policy (armed = false: no failures).
// Returns the number of requests the thread made.
long run_on_fresh_thread(bool arm, long k) {
  requests = 0;
  refused = 0;
  std::thread t([&] {
    armed = arm;
    fail_at = k;
    all_operations();
    armed = false;
  });
  t.join();
  return requests;
}

TEST(Level3AllocationFailure, EveryRequestRefused) {
  run_on_fresh_thread(true, 0);
  EXPECT_GT(refused.load(), 0) << "level 3 asked for no scratch memory: the test tests nothing";
}

TEST(Level3AllocationFailure, EachRequestRefusedInTurn) {
  // Count the requests of a whole run first (armed, but refusing none: k beyond the count).
  const long count = run_on_fresh_thread(true, 1L << 40);
  ASSERT_GT(count, 1);
  for (long k = 1; k <= count; ++k) {
    SCOPED_TRACE(::testing::Message() << "request " << k << " of " << count << " refused");
    run_on_fresh_thread(true, k);
    EXPECT_EQ(refused.load(), 1);
    if (::testing::Test::HasFailure()) return;
  }
}

}  // namespace
