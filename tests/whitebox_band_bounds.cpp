// whitebox_band_bounds.cpp: the band and triangular matrix-vector kernels read nothing outside
// the matrix's in-band elements. The matrix is pushed against an inaccessible page, its first
// element right after one or its last in-band element right before one, and every band product
// and solve (and the full-storage triangles, which are bands of width N - 1) runs under every
// instruction set this machine has: a vector load that reaches past the last row's band or
// before the first row's ends the test with a fault. Each call must also give the bits of the
// same call on an ordinary copy of the matrix.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <vector>

#include "cpu.hpp"
#include "scalar.hpp"
#include "tarnblas.h"
#include "testing.hpp"

namespace {

// `count` reals placed against a PROT_NONE page: the array ends where the page begins
// (at_end) or begins where the page ends.
template <class R>
class fenced {
 public:
  fenced(std::size_t count, bool at_end) {
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    const std::size_t bytes = (count * sizeof(R) + page - 1) / page * page + page;
    size_ = bytes + 2 * page;
    void *m = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) return;
    base_ = static_cast<char *>(m);
    ok_ = mprotect(base_, page, PROT_NONE) == 0 && mprotect(base_ + page + bytes, page, PROT_NONE) == 0;
    data_ =
        at_end ? reinterpret_cast<R *>(base_ + page + bytes) - count : reinterpret_cast<R *>(base_ + page);
  }
  ~fenced() {
    if (base_ != nullptr) munmap(base_, size_);
  }
  fenced(const fenced &) = delete;
  fenced &operator=(const fenced &) = delete;
  bool ok() const { return ok_; }
  R *data() const { return data_; }

 private:
  char *base_ = nullptr;
  std::size_t size_ = 0;
  R *data_ = nullptr;
  bool ok_ = false;
};

template <class T>
class BandBounds : public ::testing::Test {};
using Types = ::testing::Types<float, double, tarn::cfloat, tarn::cdouble>;
TYPED_TEST_SUITE(BandBounds, Types);

// One kernel call on the N x N matrix at A (leading dimension lda) with bandwidths K (and K2
// for the general band's upper side), writing its vector result into out.
template <class T>
using kernel_call = std::function<void(const tarn::real_t<T> *A, int lda, tarn::real_t<T> *out)>;

template <class T>
std::vector<std::pair<std::string, kernel_call<T>>> calls(std::size_t N, std::size_t K, std::size_t K2,
                                                          const std::vector<tarn::real_t<T>> &x) {
  using R = tarn::real_t<T>;
  constexpr std::size_t w = tarn::is_complex_v<T> ? 2 : 1;
  std::vector<std::pair<std::string, kernel_call<T>>> out;
  const R one[2] = {R(1), R(0)}, half[2] = {R(0.5), R(0)};
  for (CBLAS_UPLO up : {CblasUpper, CblasLower}) {
    for (CBLAS_TRANSPOSE tr : {CblasNoTrans, CblasTrans}) {
      const std::string tag = std::string(up == CblasUpper ? "u" : "l") + (tr == CblasNoTrans ? "n" : "t");
      // Products and solves in place: out starts as x.
      auto in_place = [&x, N](auto f) {
        return [&x, N, f](const R *A, int lda, R *o) {
          std::memcpy(o, x.data(), N * w * sizeof(R));
          f(A, lda, o);
        };
      };
#define TARN_BAND_CALLS(p)                                                              \
  out.emplace_back("tbmv_" + tag, in_place([=](const R *A, int lda, R *o) {             \
                     tarn_blas_raw_##p##tbmv(up, tr, CblasNonUnit, N, K, A, lda, o, 1); \
                   }));                                                                 \
  out.emplace_back("tbsv_" + tag, in_place([=](const R *A, int lda, R *o) {             \
                     tarn_blas_raw_##p##tbsv(up, tr, CblasNonUnit, N, K, A, lda, o, 1); \
                   }));                                                                 \
  out.emplace_back("trmv_" + tag, in_place([=](const R *A, int lda, R *o) {             \
                     tarn_blas_raw_##p##trmv(up, tr, CblasNonUnit, N, A, lda, o, 1);    \
                   }));                                                                 \
  out.emplace_back("trsv_" + tag, in_place([=](const R *A, int lda, R *o) {             \
                     tarn_blas_raw_##p##trsv(up, tr, CblasNonUnit, N, A, lda, o, 1);    \
                   }));
      if constexpr (std::is_same_v<T, float>) {
        TARN_BAND_CALLS(s)
      } else if constexpr (std::is_same_v<T, double>) {
        TARN_BAND_CALLS(d)
      } else if constexpr (std::is_same_v<T, tarn::cfloat>) {
        TARN_BAND_CALLS(c)
      } else {
        TARN_BAND_CALLS(z)
      }
#undef TARN_BAND_CALLS
    }
    // The symmetric / Hermitian band product: y := A x + 0.5 y, y starting at zero.
    const std::string tag = up == CblasUpper ? "u" : "l";
    out.emplace_back((tarn::is_complex_v<T> ? "hbmv_" : "sbmv_") + tag, [=, &x](const R *A, int lda, R *o) {
      std::memset(o, 0, N * w * sizeof(R));
      if constexpr (std::is_same_v<T, float>) {
        tarn_blas_raw_ssbmv(up, N, K, one[0], A, lda, x.data(), 1, half[0], o, 1);
      } else if constexpr (std::is_same_v<T, double>) {
        tarn_blas_raw_dsbmv(up, N, K, one[0], A, lda, x.data(), 1, half[0], o, 1);
      } else if constexpr (std::is_same_v<T, tarn::cfloat>) {
        const tarn_cplx_c a{one[0], one[1]}, b{half[0], half[1]};
        tarn_blas_raw_chbmv(up, N, K, &a, A, lda, x.data(), 1, &b, o, 1);
      } else {
        const tarn_cplx_z a{one[0], one[1]}, b{half[0], half[1]};
        tarn_blas_raw_zhbmv(up, N, K, &a, A, lda, x.data(), 1, &b, o, 1);
      }
    });
  }
  for (CBLAS_TRANSPOSE tr : {CblasNoTrans, CblasTrans}) {
    out.emplace_back(tr == CblasNoTrans ? "gbmv_n" : "gbmv_t", [=, &x](const R *A, int lda, R *o) {
      std::memset(o, 0, N * w * sizeof(R));
      if constexpr (std::is_same_v<T, float>) {
        tarn_blas_raw_sgbmv(tr, N, N, K, K2, one[0], A, lda, x.data(), 1, half[0], o, 1);
      } else if constexpr (std::is_same_v<T, double>) {
        tarn_blas_raw_dgbmv(tr, N, N, K, K2, one[0], A, lda, x.data(), 1, half[0], o, 1);
      } else if constexpr (std::is_same_v<T, tarn::cfloat>) {
        const tarn_cplx_c a{one[0], one[1]}, b{half[0], half[1]};
        tarn_blas_raw_cgbmv(tr, N, N, K, K2, &a, A, lda, x.data(), 1, &b, o, 1);
      } else {
        const tarn_cplx_z a{one[0], one[1]}, b{half[0], half[1]};
        tarn_blas_raw_zgbmv(tr, N, N, K, K2, &a, A, lda, x.data(), 1, &b, o, 1);
      }
    });
  }
  return out;
}

TYPED_TEST(BandBounds, NothingOutsideTheMatrixIsRead) {
  using T = TypeParam;
  using R = tarn::real_t<T>;
  constexpr std::size_t w = tarn::is_complex_v<T> ? 2 : 1;
  const std::size_t orders[] = {1, 2, 5, 8, 9, 16, 17, 31, 40, 64, 80, 100};
  int cases = 0;
  for (tarn::isa which : {tarn::isa::portable, tarn::isa::avx2, tarn::isa::avx512}) {
    if (which > tarn::detected_isa()) continue;
    SCOPED_TRACE(tarn::isa_name(which));
    tarn::scoped_isa force(which);
    ASSERT_TRUE(force.ok());
    for (const std::size_t N : orders) {
      for (const std::size_t K : {std::size_t(0), std::size_t(1), std::size_t(3), std::size_t(4),
                                  std::size_t(7), std::size_t(9), std::size_t(32), std::size_t(66), N - 1}) {
        for (const std::size_t pad : {std::size_t(0), std::size_t(5)}) {
          const int lda = int(N + pad);
          // The last in-band element of every form is the last diagonal element.
          const std::size_t count = ((N - 1) * std::size_t(lda) + N) * w;
          std::vector<R> plain(count), x(N * w);
          for (auto &v : plain) v = tarntest::uniform<R>(R(-1), R(1));
          for (std::size_t i = 0; i < N; ++i) plain[(i * std::size_t(lda) + i) * w] = R(4);
          for (auto &v : x) v = tarntest::uniform<R>(R(-1), R(1));
          fenced<R> front(count, false), back(count, true);
          ASSERT_TRUE(front.ok() && back.ok());
          std::memcpy(front.data(), plain.data(), count * sizeof(R));
          std::memcpy(back.data(), plain.data(), count * sizeof(R));
          for (const auto &[name, call] : calls<T>(N, K, K / 2 + 1, x)) {
            std::vector<R> want(N * w), got(N * w);
            call(plain.data(), lda, want.data());
            for (const fenced<R> *A : {&front, &back}) {
              call(A->data(), lda, got.data());
              for (std::size_t k = 0; k < got.size(); ++k)
                ASSERT_TRUE(tarntest::same_bits(got[k], want[k]) || (got[k] != got[k] && want[k] != want[k]))
                    << name << " N " << N << " K " << K << " lda " << lda << " real " << k;
              ++cases;
            }
          }
        }
      }
    }
  }
  EXPECT_GT(cases, 0);
}

}  // namespace
