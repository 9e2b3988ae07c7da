// test_level2_products.cpp: the general, band, symmetric and Hermitian matrix-vector products
// (gemv, gbmv, symv, sbmv, spmv, hemv, hbmv, hpmv): bit for bit against a plain model that
// follows the defined order of operations, against the reference BLAS within error bounds,
// the worked examples and special values, and the size checks of the view-level functions.
#include <cstdint>
#include <limits>
#include <string>

#include "testing.hpp"

namespace {

using tarntest::guarded;
using tarntest::same_bits;
using tarntest::uniform;
using tarntest::uniform_int;

// ---- A complex element with the textbook formulas (the library's own are not visible here).
template <class R>
struct cx {
  // The order re, im without anything else in the record matters: scalars of this type are handed
  // to the reference as untyped pointers and to the view-level functions through a
  // reinterpret_cast.
  R re, im;
};
template <class R>
cx<R> operator+(cx<R> a, cx<R> b) {
  return {a.re + b.re, a.im + b.im};
}
// Each part is two products and one addition or subtraction, in exactly this form. The models
// compare bit for bit with the kernels, so a regrouped formula, or one with fewer multiplications,
// would round differently. It also makes no exception for zeros: (inf, 0) times (1, 0) has the
// imaginary part inf*0 + 0*1, which is NaN.
template <class R>
cx<R> operator*(cx<R> a, cx<R> b) {
  return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
// Compares by value, so a part of -0 equals 0 and a NaN part makes the result false. The models
// use it to test alpha and beta against zero and one.
template <class R>
bool operator==(cx<R> a, cx<R> b) {
  return a.re == b.re && a.im == b.im;
}
template <class R>
cx<R> conj(cx<R> a) {
  return {a.re, -a.im};
}
// Real overloads let the models call conj on any T. They must be declared before those templates,
// since argument-dependent lookup finds nothing for float or double.
float conj(float a) { return a; }
double conj(double a) { return a; }

// Describes an element type to the generic code: R is the real type underneath and w the number of
// reals per element. Buffers are arrays of R throughout, so every element offset in the tests and
// models has to be multiplied by w.
template <class T>
struct traits {
  using R = T;
  static constexpr int w = 1;
  // The second argument is dropped, so calls such as make(0.5, -0.25) give a usable scalar in the
  // real precisions as well.
  static T make(R re, R) { return re; }
  static R re(T v) { return v; }
  static R mag(T v) { return std::fabs(v); }
};
template <class Rr>
struct traits<cx<Rr>> {
  using R = Rr;
  static constexpr int w = 2;
  static cx<Rr> make(Rr re, Rr im) { return {re, im}; }
  static Rr re(cx<Rr> v) { return v.re; }
  // The sum of the absolute parts is never below the modulus, so it can stand for the magnitude in
  // an error bound without a square root.
  static Rr mag(cx<Rr> v) { return std::fabs(v.re) + std::fabs(v.im); }
};
template <class T>
using R_of = typename traits<T>::R;
template <class T>
constexpr bool is_cx = traits<T>::w == 2;

// Takes the address of an element's first real, already scaled by w. T cannot be deduced from
// R_of<T>, so callers write ld<T>.
template <class T>
T ld(const R_of<T> *p) {
  if constexpr (is_cx<T>) {
    return T{p[0], p[1]};
  } else {
    return *p;
  }
}
template <class T>
void st(R_of<T> *p, T v) {
  if constexpr (is_cx<T>) {
    p[0] = v.re;
    p[1] = v.im;
  } else {
    *p = v;
  }
}
template <class T>
T zero() {
  return traits<T>::make(0, 0);
}
template <class T>
T one() {
  return traits<T>::make(1, 0);
}
// Zero, one and minus one come up often here, because a continuous random draw would practically
// never hit them and the early returns and the passes skipped for beta = 1 would go untested.
template <class T>
T random_scalar() {
  // Mostly random, sometimes the values the kernels treat specially.
  switch (uniform_int(0, 7)) {
    case 0:
      return zero<T>();
    case 1:
      return one<T>();
    case 2:
      return traits<T>::make(-1, 0);
    default:
      return traits<T>::make(uniform<R_of<T>>(), is_cx<T> ? uniform<R_of<T>>() : R_of<T>(0));
  }
}

// ---- The library's entry points per precision, in one calling shape.
template <class T>
struct api;

// Generates the real specialisations. The letter p is pasted into the library's names and turned
// into text for the reference's, while mkS converts a scalar to what the library takes. Selectors
// arrive as int and are cast to the enum here, so a test can send a value that names no
// enumerator. The ref_ types must match the CBLAS signatures, as the symbols are found by name
// only.
#define TEST_API_COMMON(p, T, S, mkS, refS, SYM, BAND, PACKED, refSYM, refBAND, refPACKED)                  \
  template <>                                                                                               \
  struct api<T> {                                                                                           \
    using R = R_of<T>;                                                                                      \
    using rs = refS;                                                                                        \
    static constexpr const char *name = #p;                                                                 \
    static void gemv(int t, size_t M, size_t N, T a, const R *A, int lda, const R *X, int ix, T b, R *Y,    \
                     int iy) {                                                                              \
      S sa = mkS(a), sb = mkS(b);                                                                           \
      tarn_blas_raw_##p##gemv(CBLAS_TRANSPOSE(t), M, N, sa, A, lda, X, ix, sb, Y, iy);                      \
    }                                                                                                       \
    static void gbmv(int t, size_t M, size_t N, size_t KL, size_t KU, T a, const R *A, int lda, const R *X, \
                     int ix, T b, R *Y, int iy) {                                                           \
      S sa = mkS(a), sb = mkS(b);                                                                           \
      tarn_blas_raw_##p##gbmv(CBLAS_TRANSPOSE(t), M, N, KL, KU, sa, A, lda, X, ix, sb, Y, iy);              \
    }                                                                                                       \
    static void sym(int u, size_t N, T a, const R *A, int lda, const R *X, int ix, T b, R *Y, int iy) {     \
      S sa = mkS(a), sb = mkS(b);                                                                           \
      tarn_blas_raw_##p##SYM(CBLAS_UPLO(u), N, sa, A, lda, X, ix, sb, Y, iy);                               \
    }                                                                                                       \
    static void band(int u, size_t N, size_t K, T a, const R *A, int lda, const R *X, int ix, T b, R *Y,    \
                     int iy) {                                                                              \
      S sa = mkS(a), sb = mkS(b);                                                                           \
      tarn_blas_raw_##p##BAND(CBLAS_UPLO(u), N, K, sa, A, lda, X, ix, sb, Y, iy);                           \
    }                                                                                                       \
    static void packed(int u, size_t N, T a, const R *Ap, const R *X, int ix, T b, R *Y, int iy) {          \
      S sa = mkS(a), sb = mkS(b);                                                                           \
      tarn_blas_raw_##p##PACKED(CBLAS_UPLO(u), N, sa, Ap, X, ix, sb, Y, iy);                                \
    }                                                                                                       \
    using ref_gemv = void (*)(int, int, int, int, rs, const R *, int, const R *, int, rs, R *, int);        \
    using ref_gbmv = void (*)(int, int, int, int, int, int, rs, const R *, int, const R *, int, rs, R *,    \
                              int);                                                                         \
    using ref_sym = void (*)(int, int, int, rs, const R *, int, const R *, int, rs, R *, int);              \
    using ref_band = void (*)(int, int, int, int, rs, const R *, int, const R *, int, rs, R *, int);        \
    using ref_packed = void (*)(int, int, int, rs, const R *, const R *, int, rs, R *, int);                \
    static const char *ref_gemv_name() { return "cblas_" #p "gemv"; }                                       \
    static const char *ref_gbmv_name() { return "cblas_" #p "gbmv"; }                                       \
    static const char *ref_sym_name() { return "cblas_" #p #refSYM; }                                       \
    static const char *ref_band_name() { return "cblas_" #p #refBAND; }                                     \
    static const char *ref_packed_name() { return "cblas_" #p #refPACKED; }                                 \
  };

// These do nothing but fill the mkS slot of the macro. TEST_API_REAL forms their names by pasting
// the precision letter after id_, so the suffixes have to stay s and d.
float id_s(float a) { return a; }
double id_d(double a) { return a; }
// Real scalars by value.
#define TEST_API_REAL(p, T, SYM, BAND, PACKED) \
  TEST_API_COMMON(p, T, T, id_##p, T, SYM, BAND, PACKED, SYM, BAND, PACKED)
TEST_API_REAL(s, float, symv, sbmv, spmv)
TEST_API_REAL(d, double, symv, sbmv, spmv)
#undef TEST_API_COMMON

// The complex precisions take their scalars by pointer at both levels.
#define TEST_API_CPLX(p, Rr, S)                                                                             \
  template <>                                                                                               \
  struct api<cx<Rr>> {                                                                                      \
    using T = cx<Rr>;                                                                                       \
    using R = Rr;                                                                                           \
    using rs = const void *;                                                                                \
    static constexpr const char *name = #p;                                                                 \
    static void gemv(int t, size_t M, size_t N, T a, const R *A, int lda, const R *X, int ix, T b, R *Y,    \
                     int iy) {                                                                              \
      S sa{a.re, a.im}, sb{b.re, b.im};                                                                     \
      tarn_blas_raw_##p##gemv(CBLAS_TRANSPOSE(t), M, N, &sa, A, lda, X, ix, &sb, Y, iy);                    \
    }                                                                                                       \
    static void gbmv(int t, size_t M, size_t N, size_t KL, size_t KU, T a, const R *A, int lda, const R *X, \
                     int ix, T b, R *Y, int iy) {                                                           \
      S sa{a.re, a.im}, sb{b.re, b.im};                                                                     \
      tarn_blas_raw_##p##gbmv(CBLAS_TRANSPOSE(t), M, N, KL, KU, &sa, A, lda, X, ix, &sb, Y, iy);            \
    }                                                                                                       \
    static void sym(int u, size_t N, T a, const R *A, int lda, const R *X, int ix, T b, R *Y, int iy) {     \
      S sa{a.re, a.im}, sb{b.re, b.im};                                                                     \
      tarn_blas_raw_##p##hemv(CBLAS_UPLO(u), N, &sa, A, lda, X, ix, &sb, Y, iy);                            \
    }                                                                                                       \
    static void band(int u, size_t N, size_t K, T a, const R *A, int lda, const R *X, int ix, T b, R *Y,    \
                     int iy) {                                                                              \
      S sa{a.re, a.im}, sb{b.re, b.im};                                                                     \
      tarn_blas_raw_##p##hbmv(CBLAS_UPLO(u), N, K, &sa, A, lda, X, ix, &sb, Y, iy);                         \
    }                                                                                                       \
    static void packed(int u, size_t N, T a, const R *Ap, const R *X, int ix, T b, R *Y, int iy) {          \
      S sa{a.re, a.im}, sb{b.re, b.im};                                                                     \
      tarn_blas_raw_##p##hpmv(CBLAS_UPLO(u), N, &sa, Ap, X, ix, &sb, Y, iy);                                \
    }                                                                                                       \
    using ref_gemv = void (*)(int, int, int, int, rs, const R *, int, const R *, int, rs, R *, int);        \
    using ref_gbmv = void (*)(int, int, int, int, int, int, rs, const R *, int, const R *, int, rs, R *,    \
                              int);                                                                         \
    using ref_sym = void (*)(int, int, int, rs, const R *, int, const R *, int, rs, R *, int);              \
    using ref_band = void (*)(int, int, int, int, rs, const R *, int, const R *, int, rs, R *, int);        \
    using ref_packed = void (*)(int, int, int, rs, const R *, const R *, int, rs, R *, int);                \
    static const char *ref_gemv_name() { return "cblas_" #p "gemv"; }                                       \
    static const char *ref_gbmv_name() { return "cblas_" #p "gbmv"; }                                       \
    static const char *ref_sym_name() { return "cblas_" #p "hemv"; }                                        \
    static const char *ref_band_name() { return "cblas_" #p "hbmv"; }                                       \
    static const char *ref_packed_name() { return "cblas_" #p "hpmv"; }                                     \
  };
TEST_API_CPLX(c, float, tarn_cplx_c)
TEST_API_CPLX(z, double, tarn_cplx_z)

// A scalar as the reference takes it.
template <class T>
auto ref_scalar(const T &v) {
  // The branches return different types, which works only because if constexpr discards one of
  // them before the return type is deduced. In the complex case the result points at the caller's
  // object, which must live until the reference call has finished.
  if constexpr (is_cx<T>) {
    return static_cast<const void *>(&v);
  } else {
    return v;
  }
}

// ---- Plain models of the definitions: one element at a time, in the defined order.
std::size_t lo_of(std::size_t i, std::size_t k) { return i > k ? i - k : 0; }
// Gives the end of a half-open column range that starts at lo_of. With N = 5 and both widths 1,
// row 2 covers columns 1 to 3. The test k >= n comes first because i + k + 1 would wrap for k near
// SIZE_MAX. In a row far below a narrow matrix the start can exceed the end, and the loops then
// run zero times.
std::size_t hi_of(std::size_t i, std::size_t k, std::size_t n) {  // min(n, i + k + 1), no wrap
  return k >= n ? n : std::min(n, i + k + 1);
}

// gemv (special = real) and gbmv (special = true).
template <class T>
void model_general(bool special, int trans, std::size_t M, std::size_t N, std::size_t KL, std::size_t KU,
                   T alpha, const R_of<T> *A, int lda, const R_of<T> *X, int incX, T beta, R_of<T> *Y,
                   int incY) {
  const int w = traits<T>::w;
  auto a = [&](std::size_t i, std::size_t j) {
    // A is row-major with lda elements from one row to the next, and this holds for the band
    // products too: the library's gbmv works on full storage and merely limits which columns it
    // uses.
    return ld<T>(A + (std::ptrdiff_t(i) * lda + std::ptrdiff_t(j)) * w);
  };
  // X points at element 0, not at the lowest address. With incX = -2 and three elements the
  // offsets are 0, -2 and -4, so the caller must pass a pointer that leaves room below it.
  auto x = [&](std::size_t j) { return ld<T>(X + std::ptrdiff_t(j) * incX * w); };
  auto yp = [&](std::size_t i) { return Y + std::ptrdiff_t(i) * incY * w; };
  const bool nt = trans == CblasNoTrans;
  const bool cj = is_cx<T> && trans == CblasConjTrans;
  const std::size_t ny = nt ? M : N;
  // The early return leaves y exactly as it is, including NaN and -0. The complex gemv has no such
  // exit, which is why the caller passes special = false for it.
  if (special && alpha == zero<T>() && beta == one<T>()) return;
  // For special products beta = 1 skips this pass; otherwise y is multiplied even when beta is 0,
  // so a NaN in y survives. In the complex gemv the pass runs for beta = (1, 0) as well and can
  // change y: (inf, 0) becomes (inf, NaN).
  if (!special || !(beta == one<T>())) {
    for (std::size_t i = 0; i < ny; ++i) st<T>(yp(i), ld<T>(yp(i)) * beta);
  }
  if (special && alpha == zero<T>()) return;
  // Both forms walk the stored rows of A. Without transposition row r gives one dot product for
  // y_r; transposed, row r is multiplied by one factor and added across y. The transposed result
  // is thus built up over several rows, and its rounding depends on their order.
  for (std::size_t r = 0; r < M; ++r) {
    if (nt) {
      T sum = zero<T>();
      for (std::size_t j = lo_of(r, KL); j < hi_of(r, KU, N); ++j) sum = sum + x(j) * a(r, j);
      // This runs for empty rows too, where the sum is 0. Then y still receives alpha*0, which
      // turns -0 into 0 and, for an infinite alpha, any y into NaN.
      st<T>(yp(r), alpha * sum + ld<T>(yp(r)));
    } else {
      const T t = alpha * x(r);
      // Only the real kernels skip a row whose factor is zero, so a NaN in that row does not reach
      // y. The test is on the product alpha*x_r, so an underflow to zero skips the row too.
      if (!is_cx<T> && t == zero<T>()) continue;
      // The widths trade places because KL and KU describe the transposed matrix, not the stored
      // one. With KL = 1 and KU = 0, stored row 2 contributes its columns 2 and 3.
      for (std::size_t i = lo_of(r, KU); i < hi_of(r, KL, N); ++i) {
        const T e = cj ? conj(a(r, i)) : a(r, i);
        st<T>(yp(i), t * e + ld<T>(yp(i)));
      }
    }
  }
}

// symv/sbmv/spmv (real) and hemv/hbmv/hpmv (complex). packed: A is Ap; band: K limits rows.
template <class T>
void model_symmetric(bool packed, int uplo, std::size_t N, std::size_t K, T alpha, const R_of<T> *A, int lda,
                     const R_of<T> *X, int incX, T beta, R_of<T> *Y, int incY) {
  const int w = traits<T>::w;
  const bool up = uplo == CblasUpper;
  auto off = [&](std::size_t i, std::size_t j) -> std::ptrdiff_t {
    // Full and band products share this addressing: the band width narrows the loops below and
    // does not change where an element lies.
    if (!packed) return std::ptrdiff_t(i) * lda + std::ptrdiff_t(j);
    // For N = 4 the rows start at 0, 4, 7 and 9, so element (2, 3) is at 8 - 1 + 1 = 8. At i = 0
    // the unsigned i - 1 wraps, but it is multiplied by zero. In the lower form below, (2, 1) is
    // at 3 + 1 = 4.
    if (up) return std::ptrdiff_t(i * N - i * (i - 1) / 2 + (j - i));  // sum of N - k over k < i
    return std::ptrdiff_t(i * (i + 1) / 2 + j);
  };
  auto a = [&](std::size_t i, std::size_t j) { return ld<T>(A + off(i, j) * w); };
  auto x = [&](std::size_t j) { return ld<T>(X + std::ptrdiff_t(j) * incX * w); };
  auto yp = [&](std::size_t i) { return Y + std::ptrdiff_t(i) * incY * w; };
  auto diag = [&](std::size_t i, T t1) -> T {
    if constexpr (is_cx<T>) {
      if (!packed) {
        // Hermitian full and band storage treats the diagonal as real, so both parts of t1 are
        // scaled by one real number. A full complex product would bring in the stored imaginary
        // part, which the tests set to NaN. Packed storage takes the general product after this
        // block.
        const R_of<T> dr = A[off(i, i) * w];  // the imaginary part is never read
        return T{t1.re * dr, t1.im * dr};
      }
    }
    return t1 * a(i, i);
  };
  // A width of N makes lo_of return 0 and hi_of return N, so packed products use the whole
  // triangle and ignore the K passed in.
  const std::size_t kk = packed ? N : K;
  // There is no early return and no exception for any beta here: even alpha = 0 with beta = 1 goes
  // through every step, so NaN in x or the matrix still reaches y.
  for (std::size_t i = 0; i < N; ++i) st<T>(yp(i), ld<T>(yp(i)) * beta);
  for (std::size_t i = 0; i < N; ++i) {
    const T t1 = alpha * x(i);
    T t2 = zero<T>();
    const std::size_t from = up ? i + 1 : lo_of(i, kk), to = up ? hi_of(i, kk, N) : i;
    // The upper form adds the diagonal product before its row loop, the lower form after it.
    // Moving it would change the order of the additions into y_i and so the last bits of the
    // result.
    if (up) st<T>(yp(i), diag(i, t1) + ld<T>(yp(i)));
    for (std::size_t j = from; j < to; ++j) {
      const T e = a(i, j);
      // Each stored element off the diagonal is used twice: its conjugate stands for the mirrored
      // element and updates y_j, while the element itself goes into the dot product t2 for y_i.
      // For real types conj changes nothing, so this is the symmetric product.
      st<T>(yp(j), t1 * conj(e) + ld<T>(yp(j)));
      t2 = t2 + e * x(j);
    }
    if (up) {
      st<T>(yp(i), alpha * t2 + ld<T>(yp(i)));
    } else if (is_cx<T>) {
      // The two lower forms group the same three terms differently: complex adds the diagonal
      // product to y first, real adds the two products first and y last. Floating-point addition
      // is not associative, so merging the branches would break the bitwise comparison.
      st<T>(yp(i), (ld<T>(yp(i)) + diag(i, t1)) + alpha * t2);
    } else {
      st<T>(yp(i), (alpha * t2 + diag(i, t1)) + ld<T>(yp(i)));
    }
  }
}

// ---- Operands with guards; matrix elements outside what a kernel may read hold NaN.
template <class T>
struct vec {
  // The element count and increment are kept beside the storage so that elem0 can work out where
  // the first logical element lies. With a negative increment that is not the start of the buffer.
  std::size_t n;
  int inc;
  guarded<R_of<T>> buf;
  // At least one real is allocated even for an empty vector, so data() has something to point at.
  // The random fill covers the unused reals between strided elements too, which lets a later
  // comparison of the whole buffer notice a write there.
  vec(std::size_t n_, int inc_)
      : n(n_), inc(inc_), buf(std::max<std::size_t>(tarntest::span(n_, inc_, traits<T>::w), 1)) {
    buf.fill_random();
  }
  // Our kernels and the models take this address. The reference takes base() instead, since CBLAS
  // expects the lowest address and works out the starting end itself for a negative increment.
  // Mixing the two up would make a call with a negative increment leave the buffer.
  R_of<T> *elem0() { return tarntest::element0(buf.data(), n, inc, traits<T>::w); }
  R_of<T> *base() { return buf.data(); }
};

// Copies the payload without the guards, to compare or restore it later. T has to be given
// explicitly, because it cannot be deduced through R_of<T>.
template <class T>
std::vector<R_of<T>> snapshot(guarded<R_of<T>> &g) {
  return std::vector<R_of<T>>(g.data(), g.data() + g.size());
}
// Compares representations, not values: 0 and -0 differ, and a NaN equals another only if their
// bits agree. That makes it usable on buffers deliberately filled with NaN, where == would fail on
// unchanged data.
template <class R>
bool bitwise_equal(const R *a, const R *b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (!same_bits(a[i], b[i])) return false;
  return true;
}
template <class R>
R nan_value() {
  return std::numeric_limits<R>::quiet_NaN();
}

// Bandwidth choices that matter: none, narrow, exactly full, beyond full, and the largest.
std::size_t random_width(std::size_t n) {
  // The two largest values test for wrap-around in i + k + 1. With SIZE_MAX the sum is already 0
  // at i = 0, while SIZE_MAX - 1 passes at i = 0 and wraps at i = 1. The case n - 1 guards against
  // n = 0, which would otherwise turn into SIZE_MAX.
  switch (uniform_int(0, 7)) {
    case 0:
      return 0;
    case 1:
      return 1;
    case 2:
      return n == 0 ? 0 : n - 1;
    case 3:
      return n;
    case 4:
      return SIZE_MAX;
    case 5:
      return SIZE_MAX - 1;
    default:
      return std::size_t(uniform_int(0, int(n) + 1));
  }
}
std::size_t random_order() {
  // Now and then an order beyond the kernels' column chunks (256).
  if (uniform_int(0, 40) == 0) return std::size_t(uniform_int(257, 600));
  // The sizes include 0 and 1 and the neighbours of 4, 8 and 16, so loops that handle elements in
  // groups also meet leftovers of different lengths.
  static const std::size_t orders[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 11, 16, 17, 23, 33, 40};
  return orders[uniform_int(0, int(sizeof orders / sizeof orders[0]) - 1)];
}
int random_inc() {
  // The repeated 1 makes unit stride the most frequent choice. Cases with 0 are compared with the
  // model only, as the reference is skipped for them.
  static const int incs[] = {1, 1, 1, 2, 3, -1, -2, 0};
  return incs[uniform_int(0, 7)];
}
// The reference takes int widths, and SIZE_MAX would not survive that conversion. Cutting the
// width down to the order loses no element, because a band that wide already covers the matrix.
std::size_t clamp_width(std::size_t k, std::size_t n) { return std::min(k, n); }

template <class R>
R eps() {
  return std::numeric_limits<R>::epsilon();
}

// |ours - ref| within a bound proportional to the magnitudes that entered each element.
template <class T>
void expect_close(const char *what, const R_of<T> *ours, const R_of<T> *ref, std::size_t n, int inc,
                  R_of<T> scale, std::size_t terms) {
  using R = R_of<T>;
  // The tolerance grows with the number of terms added: for terms = 4 it is 32 * eps * scale. The
  // smallest normal number is added so that the bound stays above zero when alpha and beta are
  // both zero.
  const R tol = R(4) * R(terms + 4) * eps<R>() * scale + std::numeric_limits<R>::min();
  for (std::size_t i = 0; i < n; ++i) {
    // Both pointers are the lowest addresses of buffers with the same layout, so stepping by the
    // absolute increment visits the same elements in each. For a negative increment the index i in
    // the message therefore counts from the far end of the vector.
    const std::ptrdiff_t o = std::ptrdiff_t(i) * (inc < 0 ? -inc : inc) * traits<T>::w;
    for (int c = 0; c < traits<T>::w; ++c) {
      // A NaN on either side makes the comparison false and so fails the test. The assertion
      // leaves only this helper, not the test that called it.
      ASSERT_LE(std::fabs(ours[o + c] - ref[o + c]), tol) << what << " element " << i;
    }
  }
}

// ---- Random cases: general and band products.
template <class T>
class GeneralProducts : public ::testing::Test {};
template <class T>
class SymmetricProducts : public ::testing::Test {};
using AllPrecisions = ::testing::Types<float, double, cx<float>, cx<double>>;
TYPED_TEST_SUITE(GeneralProducts, AllPrecisions);
TYPED_TEST_SUITE(SymmetricProducts, AllPrecisions);

// Each round draws one shape, runs the library and the model on equal copies of y and demands
// identical bits. Where the reference accepts the arguments, it then gets the same input and must
// agree within a rounding bound. The NaN planted outside the band shows any read of an element
// that should be left alone.
TYPED_TEST(GeneralProducts, RandomShapesMatchModelBitwiseAndReference) {
  using T = TypeParam;
  using R = R_of<T>;
  using A_ = api<T>;
  const int w = traits<T>::w;
  auto ref_gemv = tarntest::ref<typename A_::ref_gemv>(A_::ref_gemv_name());
  auto ref_gbmv = tarntest::ref<typename A_::ref_gbmv>(A_::ref_gbmv_name());
  ASSERT_TRUE(ref_gemv && ref_gbmv);
  // The last two values name no transposition. The model treats everything but CblasNoTrans as
  // transposed and conjugates only for CblasConjTrans, so 0 and 200 must act like CblasTrans.
  static const int transes[] = {CblasNoTrans, CblasTrans, CblasConjTrans, 0, 200};
  for (int iter = 0; iter < 400; ++iter) {
    const bool band = iter % 2 == 1;
    const std::size_t M = random_order(), N = random_order();
    const int trans = transes[uniform_int(0, 4)];
    // For gemv the largest width makes lo_of return 0 and hi_of return N, so the same filling code
    // below marks every element as readable.
    const std::size_t KL = band ? random_width(std::max(M, N)) : SIZE_MAX;
    const std::size_t KU = band ? random_width(std::max(M, N)) : SIZE_MAX;
    // The leading dimension is at least 1 even for N = 0, and up to two padding columns are added
    // so that a kernel stepping by N instead of lda gives wrong results.
    const int lda = int(std::max<std::size_t>(N, 1)) + uniform_int(0, 2);
    const bool nt = trans == CblasNoTrans;
    const std::size_t nx = nt ? N : M, ny = nt ? M : N;
    const int incX = random_inc(), incY = random_inc();
    T alpha = random_scalar<T>(), beta = random_scalar<T>();
    SCOPED_TRACE(std::string(A_::name) + (band ? "gbmv" : "gemv") + " trans=" + std::to_string(trans) +
                 " M=" + std::to_string(M) + " N=" + std::to_string(N) + " KL=" + std::to_string(KL) +
                 " KU=" + std::to_string(KU) + " incX=" + std::to_string(incX) +
                 " incY=" + std::to_string(incY));

    // A: the elements of the band random, all others (and the lda padding) NaN.
    guarded<R> A(std::max<std::size_t>(M * std::size_t(lda) * w, 1));
    // KL and KU belong to the matrix as applied, so a transposed call swaps them for storage. With
    // KL = 1 and KU = 0 transposed, row i of the stored A holds columns i and i + 1. This must
    // agree with the ranges in model_general, or the model itself would read NaN.
    const std::size_t sub = nt ? KL : KU, sup = nt ? KU : KL;  // of the stored A
    for (std::size_t i = 0; i < M; ++i)
      for (std::size_t j = 0; j < std::size_t(lda); ++j)
        for (int c = 0; c < w; ++c)
          A[(i * lda + j) * w + c] =
              (j < N && j >= lo_of(i, sub) && j < hi_of(i, sup, N)) ? uniform<R>() : nan_value<R>();
    const auto A0 = snapshot<T>(A);
    vec<T> x(nx, incX), y(ny, incY);
    // Taken before the library call, so that both start from the same y.
    vec<T> ym = y;  // the model's copy
    const auto X0 = snapshot<T>(x.buf);
    const auto Y0 = snapshot<T>(y.buf);

    if (band) {
      A_::gbmv(trans, M, N, KL, KU, alpha, A.data(), lda, x.elem0(), incX, beta, y.elem0(), incY);
      model_general<T>(true, trans, M, N, KL, KU, alpha, A.data(), lda, x.elem0(), incX, beta, ym.elem0(),
                       incY);
    } else {
      A_::gemv(trans, M, N, alpha, A.data(), lda, x.elem0(), incX, beta, y.elem0(), incY);
      // The complex gemv is modelled without the early returns, the real one with them. The band
      // call above passes true for every precision.
      model_general<T>(!is_cx<T>, trans, M, N, KL, KU, alpha, A.data(), lda, x.elem0(), incX, beta,
                       ym.elem0(), incY);
    }
    // The entire buffer is compared, so the gaps between strided elements must also be unchanged.
    ASSERT_TRUE(bitwise_equal(y.buf.data(), ym.buf.data(), y.buf.size())) << "differs from the model";
    ASSERT_TRUE(y.buf.guards_intact() && x.buf.guards_intact() && A.guards_intact());
    ASSERT_TRUE(bitwise_equal(A.data(), A0.data(), A0.size()) &&
                bitwise_equal(x.buf.data(), X0.data(), X0.size()));

    // The reference takes no zero increment, returns at once for an empty matrix and knows only the
    // three transpose values.
    if (incX == 0 || incY == 0 || M == 0 || N == 0) continue;
    const int rtrans = nt ? CblasNoTrans : (trans == CblasConjTrans ? CblasConjTrans : CblasTrans);
    vec<T> yr = y;
    // The copy made just above already holds our result, so the original values are put back
    // before the reference works on it.
    std::copy(Y0.begin(), Y0.end(), yr.buf.data());
    std::vector<R> Aref;
    if (band) {
      // The reference's compressed row-major band: row i holds A(i, j) at column sub + j - i.
      const std::size_t s = clamp_width(sub, std::max(M, N)), u = clamp_width(sup, std::max(M, N));
      // With both widths 1 the rows are 3 long: A(2, 1), A(2, 2) and A(2, 3) go to positions 6, 7
      // and 8. Positions that fall outside the matrix keep the zero fill.
      const std::size_t ldr = s + u + 1;
      Aref.assign(std::max<std::size_t>(M * ldr * w, 1), R(0));
      for (std::size_t i = 0; i < M; ++i)
        for (std::size_t j = lo_of(i, s); j < hi_of(i, u, N); ++j)
          for (int c = 0; c < w; ++c) Aref[(i * ldr + (s + j - i)) * w + c] = A[(i * lda + j) * w + c];
      // The reference's bandwidths describe the stored A, whatever the transposition.
      ref_gbmv(tarntest::RowMajor, rtrans, int(M), int(N), int(s), int(u), ref_scalar(alpha), Aref.data(),
               int(ldr), x.base(), incX, ref_scalar(beta), yr.base(), incY);
    } else {
      ref_gemv(tarntest::RowMajor, rtrans, int(M), int(N), ref_scalar(alpha), A.data(), lda, x.base(), incX,
               ref_scalar(beta), yr.base(), incY);
    }
    // The bound counts on random entries of magnitude at most one per part. A complex entry and a
    // complex x_j then each have mag up to 2, so a product is at most 4, and there are nx of them;
    // y adds at most 2 times the magnitude of beta.
    const R scale = traits<T>::mag(alpha) * R(4) * R(nx + 1) + traits<T>::mag(beta) * R(2);
    expect_close<T>("reference", y.base(), yr.base(), ny, incY, scale, nx);
  }
}

TYPED_TEST(SymmetricProducts, RandomShapesMatchModelBitwiseAndReference) {
  using T = TypeParam;
  using R = R_of<T>;
  using A_ = api<T>;
  const int w = traits<T>::w;
  auto ref_sym = tarntest::ref<typename A_::ref_sym>(A_::ref_sym_name());
  auto ref_band = tarntest::ref<typename A_::ref_band>(A_::ref_band_name());
  auto ref_packed = tarntest::ref<typename A_::ref_packed>(A_::ref_packed_name());
  ASSERT_TRUE(ref_sym && ref_band && ref_packed);
  // As with the transpositions, the last two values name nothing valid. Everything but CblasUpper
  // has to be taken as lower.
  static const int uplos[] = {CblasUpper, CblasLower, 0, 7};
  for (int iter = 0; iter < 450; ++iter) {
    const int kind = iter % 3;  // 0 full, 1 band, 2 packed
    const std::size_t N = random_order();
    const int uplo = uplos[uniform_int(0, 3)];
    const bool up = uplo == CblasUpper;
    // Full and packed products have no width argument, so K is set to cover the whole triangle
    // when the matrix is filled. For N = 0 the value does not matter, as the loops do not run.
    const std::size_t K = kind == 1 ? random_width(N) : (N == 0 ? SIZE_MAX : N - 1);
    const int lda = int(std::max<std::size_t>(N, 1)) + uniform_int(0, 2);
    const int incX = random_inc(), incY = random_inc();
    const T alpha = random_scalar<T>(), beta = random_scalar<T>();
    // hpmv multiplies by the whole diagonal element, the reference by its real part only.
    const bool real_diagonal = kind != 2 || !is_cx<T> || uniform_int(0, 1) == 0;
    SCOPED_TRACE(std::string(A_::name) + " kind=" + std::to_string(kind) + " uplo=" + std::to_string(uplo) +
                 " N=" + std::to_string(N) + " K=" + std::to_string(K) + " incX=" + std::to_string(incX) +
                 " incY=" + std::to_string(incY));

    // A packed triangle has no padding: N = 3 needs 3 * 4 / 2 = 6 elements. The other kinds use
    // lda elements per row.
    const std::size_t count = kind == 2 ? N * (N + 1) / 2 : N * std::size_t(lda);
    guarded<R> A(std::max<std::size_t>(count * w, 1));
    // Everything starts as NaN and only the elements a kernel may read are filled in afterwards,
    // so the opposite triangle, the area outside the band and the padding all give away a wrong
    // read.
    for (std::size_t e = 0; e < A.size(); ++e) A[e] = nan_value<R>();
    std::size_t p = 0;  // packed position
    for (std::size_t i = 0; i < N; ++i) {
      const std::size_t from = up ? i : lo_of(i, K), to = up ? hi_of(i, K, N) : i + 1;
      for (std::size_t j = from; j < to; ++j) {
        // In packed storage p is the position where row i begins and moves on by the row's length
        // after each row. For an upper triangle with N = 3 the rows begin at 0, 3 and 5. Filling
        // by a running position also gives a check on the closed formula in the model.
        R *e = kind == 2 ? &A[(p + (j - from)) * w] : &A[(i * lda + j) * w];
        e[0] = uniform<R>();
        if (w == 2) {
          if (j != i) {
            e[1] = uniform<R>();
          } else if (kind == 2) {
            e[1] = real_diagonal ? R(0) : uniform<R>();
          }  // band and full: the imaginary part of the diagonal stays NaN, never read
        }
      }
      if (kind == 2) p += to - from;
    }
    const auto A0 = snapshot<T>(A);
    vec<T> x(N, incX), y(N, incY);
    vec<T> ym = y;
    const auto X0 = snapshot<T>(x.buf);
    const auto Y0 = snapshot<T>(y.buf);

    if (kind == 0) {
      A_::sym(uplo, N, alpha, A.data(), lda, x.elem0(), incX, beta, y.elem0(), incY);
    } else if (kind == 1) {
      A_::band(uplo, N, K, alpha, A.data(), lda, x.elem0(), incX, beta, y.elem0(), incY);
    } else {
      A_::packed(uplo, N, alpha, A.data(), x.elem0(), incX, beta, y.elem0(), incY);
    }
    // K is passed for every kind, but the model uses it only when the storage is not packed; for
    // packed calls lda is ignored as well.
    model_symmetric<T>(kind == 2, uplo, N, K, alpha, A.data(), lda, x.elem0(), incX, beta, ym.elem0(), incY);
    ASSERT_TRUE(bitwise_equal(y.buf.data(), ym.buf.data(), y.buf.size())) << "differs from the model";
    ASSERT_TRUE(y.buf.guards_intact() && x.buf.guards_intact() && A.guards_intact());
    ASSERT_TRUE(bitwise_equal(A.data(), A0.data(), A0.size()) &&
                bitwise_equal(x.buf.data(), X0.data(), X0.size()));

    // A packed Hermitian matrix with a complex diagonal has been checked against the model only,
    // because the reference would give a different product. An order of zero does go on to the
    // reference here, unlike in the general test.
    if (incX == 0 || incY == 0 || !real_diagonal) continue;
    const int ruplo = up ? CblasUpper : CblasLower;
    vec<T> yr = y;
    std::copy(Y0.begin(), Y0.end(), yr.buf.data());
    if (kind == 0) {
      ref_sym(tarntest::RowMajor, ruplo, int(N), ref_scalar(alpha), A.data(), lda, x.base(), incX,
              ref_scalar(beta), yr.base(), incY);
    } else if (kind == 1) {
      // Compressed row-major band: upper row i holds A(i, j) at j - i, lower row i at k + j - i.
      const std::size_t k = clamp_width(K, N), ldr = k + 1;
      std::vector<R> Aref(std::max<std::size_t>(N * ldr * w, 1), R(0));
      for (std::size_t i = 0; i < N; ++i) {
        const std::size_t from = up ? i : lo_of(i, k), to = up ? hi_of(i, k, N) : i + 1;
        // The imaginary part of the diagonal is written as 0 because it is NaN in A, and copying
        // it would hand the reference a value the library never looks at.
        for (std::size_t j = from; j < to; ++j)
          for (int c = 0; c < w; ++c)
            Aref[(i * ldr + (up ? j - i : k + j - i)) * w + c] =
                (c == 1 && i == j) ? R(0) : A[(i * lda + j) * w + c];
      }
      ref_band(tarntest::RowMajor, ruplo, int(N), int(k), ref_scalar(alpha), Aref.data(), int(ldr), x.base(),
               incX, ref_scalar(beta), yr.base(), incY);
    } else {
      ref_packed(tarntest::RowMajor, ruplo, int(N), ref_scalar(alpha), A.data(), x.base(), incX,
                 ref_scalar(beta), yr.base(), incY);
    }
    const R scale = traits<T>::mag(alpha) * R(4) * R(N + 1) + traits<T>::mag(beta) * R(2);
    expect_close<T>("reference", y.base(), yr.base(), N, incY, scale, N);
  }
}

}  // namespace

namespace {

// ---- Worked examples and special values, bit for bit.
template <class T>
std::vector<R_of<T>> flat(std::initializer_list<T> v) {
  // Lays the elements out as the kernels see them: {(1, 2), (3, -1)} becomes 1, 2, 3, -1, while
  // real values go in as they are.
  std::vector<R_of<T>> out;
  for (const T &e : v) {
    if constexpr (is_cx<T>) {
      out.push_back(e.re);
      out.push_back(e.im);
    } else {
      out.push_back(e);
    }
  }
  return out;
}
// Bit for bit, except that any NaN matches any NaN (the sign of a generated NaN is the CPU's).
template <class R>
bool same(const std::vector<R> &a, const std::vector<R> &b) {
  // Signed zeros still count as different here, which the expectations of -0 in the tables depend
  // on.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!(same_bits(a[i], b[i]) || (std::isnan(a[i]) && std::isnan(b[i])))) return false;
  return true;
}

template <class T>
class RealProducts : public ::testing::Test {};
using RealPrecisions = ::testing::Types<float, double>;
TYPED_TEST_SUITE(RealProducts, RealPrecisions);

TYPED_TEST(RealProducts, SpecialValuesOfGeneralProducts) {
  using T = TypeParam;
  using A_ = api<T>;
  const T nan = nan_value<T>(), inf = std::numeric_limits<T>::infinity();
  const std::vector<T> nanA(6, nan), nanx(3, nan);
  struct row {
    const char *what;
    bool band;
    int trans;
    std::size_t M, N;
    T alpha, beta;
    std::vector<T> A, x, y, expect;
  };
  // Each expected value follows from the kernel's order of steps. For the skipped row, x_0 = 3
  // gives 3*1 and 3*2, and x_1 = 0 ends row 1 before its NaN is read. For beta 0, NaN*0 stays NaN,
  // -5*0 is -0 and inf*0 is NaN. Selector 0 sums columns: 1 + 3 and 2 + 4.
  const std::vector<row> table = {
      // alpha = 0 and beta = 1: nothing is read or written.
      {"quick return", false, CblasNoTrans, 2, 3, 0, 1, nanA, nanx, {nan, -0.0f}, {nan, -0.0f}},
      {"quick return", true, CblasTrans, 2, 3, 0, 1, nanA, nanx, {nan, -0.0f, 5}, {nan, -0.0f, 5}},
      // alpha = 0, beta = 0: y is multiplied, A and x are not read.
      {"beta 0 multiplies", false, CblasNoTrans, 3, 2, 0, 0, nanA, nanx, {nan, -5, inf}, {nan, -0.0f, nan}},
      {"beta 0 multiplies", true, CblasTrans, 2, 3, 0, 0, nanA, nanx, {nan, -5, inf}, {nan, -0.0f, nan}},
      // Transposed: x_1 = 0 so row 1 (all NaN) is not read.
      {"zero row skipped", false, CblasTrans, 2, 2, 1, 1, {1, 2, nan, nan}, {3, 0}, {0, 0}, {3, 6}},
      {"zero row skipped", true, CblasConjTrans, 2, 2, 1, 1, {1, 2, nan, nan}, {3, 0}, {0, 0}, {3, 6}},
      // Not transposed: a NaN reaches y_i even when its x_j is zero.
      {"row NaN reaches y", false, CblasNoTrans, 2, 2, 1, 1, {1, nan, 1, 1}, {3, 0}, {0, 0}, {nan, 3}},
      // N = 0: y_i still receives y_i + alpha*0.
      {"empty rows", false, CblasNoTrans, 2, 0, 2, 1, {}, {}, {-0.0f, 1}, {0, 1}},
      {"empty rows", true, CblasNoTrans, 2, 0, inf, 1, {}, {}, {-0.0f, 1}, {nan, nan}},
      // Transposed with M = 0: only the beta pass.
      {"beta pass only", false, CblasTrans, 0, 2, 2, -2, {}, {}, {3, -0.0f}, {-6, 0}},
      // Any selector other than NoTrans transposes.
      {"selector 0 transposes", false, 0, 2, 2, 1, 0, {1, 2, 3, 4}, {1, 1}, {0, 0}, {4, 6}},
  };
  for (const row &r : table) {
    SCOPED_TRACE(std::string(r.what) + (r.band ? " (gbmv)" : " (gemv)"));
    std::vector<T> y = r.y;
    // Widths as large as the longer side cover every element, so a gbmv row can use the same
    // expectations as a gemv row and differs only in the entry point.
    const std::size_t bw = std::max(r.M, r.N);
    if (r.band) {
      A_::gbmv(r.trans, r.M, r.N, bw, bw, r.alpha, r.A.data(), int(std::max<std::size_t>(r.N, 1)), r.x.data(),
               1, r.beta, y.data(), 1);
    } else {
      A_::gemv(r.trans, r.M, r.N, r.alpha, r.A.data(), int(std::max<std::size_t>(r.N, 1)), r.x.data(), 1,
               r.beta, y.data(), 1);
    }
    EXPECT_TRUE(same(y, r.expect));
  }
}

TYPED_TEST(RealProducts, SpecialValuesOfSymmetricProducts) {
  using T = TypeParam;
  using A_ = api<T>;
  const T nan = nan_value<T>(), inf = std::numeric_limits<T>::infinity();
  // A 2 x 2 symmetric [[2, 1], [1, 3]], the other triangle NaN; packed upper {2, 1, 3}, lower {2, 1, 3}.
  const std::vector<T> up = {2, 1, nan, 3}, lo = {2, nan, 1, 3}, packed = {2, 1, 3};
  struct row {
    const char *what;
    int kind;  // 0 full, 1 band, 2 packed
    int uplo;
    std::size_t K;
    T alpha, beta;
    std::vector<T> x, y, expect;
  };
  // The first rows all compute (2*1 + 1*2, 1*1 + 3*2) = (4, 7), whichever triangle is stored. With
  // K = 0 and beta = 1 only the diagonal counts: 1 + 2*1 = 3 and 1 + 3*2 = 7. With alpha infinite
  // the empty row sum still gives inf*0, so both results are NaN.
  const std::vector<row> table = {
      {"upper", 0, CblasUpper, 0, 1, 0, {1, 2}, {7, 7}, {4, 7}},
      {"lower", 0, CblasLower, 0, 1, 0, {1, 2}, {7, 7}, {4, 7}},
      {"Uplo 0 is lower", 0, 0, 0, 1, 0, {1, 2}, {7, 7}, {4, 7}},
      {"packed upper", 2, CblasUpper, 0, 1, 0, {1, 2}, {7, 7}, {4, 7}},
      {"packed lower", 2, CblasLower, 0, 1, 0, {1, 2}, {7, 7}, {4, 7}},
      {"band K huge", 1, CblasUpper, SIZE_MAX, 1, 0, {1, 2}, {7, 7}, {4, 7}},
      // K = 0: the diagonal only; with alpha infinite the row sum 0*alpha is NaN.
      {"band diagonal", 1, CblasUpper, 0, 1, 1, {1, 2}, {1, 1}, {3, 7}},
      {"upper K 0 alpha inf", 1, CblasUpper, 0, inf, 1, {1, 2}, {1, 1}, {nan, nan}},
      {"lower K 0 alpha inf", 1, CblasLower, 0, inf, 1, {1, 2}, {1, 1}, {nan, nan}},
      // alpha = 0: still every product is formed, and beta multiplies.
      {"alpha 0 beta 1", 0, CblasUpper, 0, 0, 1, {1, 2}, {-0.0f, 5}, {0, 5}},
      {"alpha 0 NaN x", 0, CblasLower, 0, 0, 1, {nan, 2}, {1, 5}, {nan, nan}},
      {"beta 0 multiplies", 2, CblasUpper, 0, 1, 0, {0, 0}, {nan, inf}, {nan, nan}},
  };
  for (const row &r : table) {
    SCOPED_TRACE(r.what);
    std::vector<T> y = r.y;
    // The choice mirrors the rule under test: a selector of 0 gets the lower matrix, whose NaN
    // lies in the upper triangle, so reading it as upper would show in the result.
    const std::vector<T> &A = r.kind == 2 ? packed : (r.uplo == CblasUpper ? up : lo);
    if (r.kind == 0) A_::sym(r.uplo, 2, r.alpha, A.data(), 2, r.x.data(), 1, r.beta, y.data(), 1);
    if (r.kind == 1) A_::band(r.uplo, 2, r.K, r.alpha, A.data(), 2, r.x.data(), 1, r.beta, y.data(), 1);
    if (r.kind == 2) A_::packed(r.uplo, 2, r.alpha, A.data(), r.x.data(), 1, r.beta, y.data(), 1);
    EXPECT_TRUE(same(y, r.expect));
  }
}

template <class T>
class ComplexProducts : public ::testing::Test {};
using ComplexPrecisions = ::testing::Types<cx<float>, cx<double>>;
TYPED_TEST_SUITE(ComplexProducts, ComplexPrecisions);

TYPED_TEST(ComplexProducts, GeneralProductsWorkedExamples) {
  using T = TypeParam;
  using R = R_of<T>;
  using A_ = api<T>;
  const R nan = nan_value<R>(), inf = std::numeric_limits<R>::infinity();
  // A = [[(1,2), (3,-1)], [(0,1), (2,2)]], x = ((1,0), (0,1)).
  const auto A = flat<T>({{1, 2}, {3, -1}, {0, 1}, {2, 2}});
  const auto x = flat<T>({{1, 0}, {0, 1}});
  struct row {
    const char *what;
    bool band;
    int trans;
    T alpha, beta;
    std::vector<R> y, expect;
  };
  // For A x the first element is (1,2) + (3,-1)i = (1,2) + (1,3) = (2,5). For A^H x it is (1,-2) +
  // (0,-1)i = (1,-2) + (1,0) = (2,-2). In the row without an early return, (inf, 0) times (1, 0)
  // produces inf*0 in the imaginary part, hence the NaN.
  const std::vector<row> table = {
      {"A x", false, CblasNoTrans, {1, 0}, {0, 0}, flat<T>({{0, 0}, {0, 0}}), flat<T>({{2, 5}, {-2, 3}})},
      {"A^T x", false, CblasTrans, {1, 0}, {0, 0}, flat<T>({{0, 0}, {0, 0}}), flat<T>({{0, 2}, {1, 1}})},
      {"A^H x", false, CblasConjTrans, {1, 0}, {0, 0}, flat<T>({{0, 0}, {0, 0}}), flat<T>({{2, -2}, {5, 3}})},
      {"A^H x", true, CblasConjTrans, {1, 0}, {0, 0}, flat<T>({{0, 0}, {0, 0}}), flat<T>({{2, -2}, {5, 3}})},
      {"other selector: A^T", true, 0, {1, 0}, {0, 0}, flat<T>({{0, 0}, {0, 0}}), flat<T>({{0, 2}, {1, 1}})},
      // beta = i: (1, 2) becomes (-2, 1) before the product is added.
      {"beta i", false, CblasNoTrans, {0, 0}, {0, 1}, flat<T>({{1, 2}, {0, 0}}), flat<T>({{-2, 1}, {0, 0}})},
      {"beta i", true, CblasTrans, {1, 0}, {0, 1}, flat<T>({{1, 2}, {0, 0}}), flat<T>({{-2, 3}, {1, 1}})},
      // gemv makes every pass: alpha = 0, beta = 1 still rewrites y; gbmv returns at once.
      {"no quick return",
       false,
       CblasNoTrans,
       {0, 0},
       {1, 0},
       flat<T>({{inf, 0}, {nan, 1}}),
       flat<T>({{inf, nan}, {nan, nan}})},
      {"quick return",
       true,
       CblasNoTrans,
       {0, 0},
       {1, 0},
       flat<T>({{inf, 0}, {nan, 1}}),
       flat<T>({{inf, 0}, {nan, 1}})},
  };
  for (const row &r : table) {
    SCOPED_TRACE(std::string(r.what) + (r.band ? " (gbmv)" : " (gemv)"));
    std::vector<R> y = r.y;
    if (r.band) {
      // Widths of 1 already cover a 2 x 2 matrix, so gbmv must give the same products as gemv.
      A_::gbmv(r.trans, 2, 2, 1, 1, r.alpha, A.data(), 2, x.data(), 1, r.beta, y.data(), 1);
    } else {
      A_::gemv(r.trans, 2, 2, r.alpha, A.data(), 2, x.data(), 1, r.beta, y.data(), 1);
    }
    EXPECT_TRUE(same(y, r.expect));
  }
}

TYPED_TEST(ComplexProducts, HermitianWorkedExamples) {
  using T = TypeParam;
  using R = R_of<T>;
  using A_ = api<T>;
  const R nan = nan_value<R>(), inf = std::numeric_limits<R>::infinity();
  // Upper [[2, (1,1)], [., 3]] with non-zero imaginary parts on the diagonal (hemv/hbmv ignore
  // them, hpmv multiplies by them); the unstored triangle is NaN.
  const auto full = flat<T>({{2, 5}, {1, 1}, {nan, nan}, {3, 7}});
  // Same matrix as above but with NaN as the imaginary parts of the diagonal, so that a kernel
  // reading them cannot get the right answer by chance.
  const auto full_real = flat<T>({{2, nan}, {1, 1}, {nan, nan}, {3, nan}});
  const auto packed = flat<T>({{2, 0}, {1, 1}, {3, 0}});
  const auto packed_imag = flat<T>({{2, 1}, {1, 1}, {3, 0}});
  const auto x = flat<T>({{1, 0}, {0, 1}});
  const auto zero2 = flat<T>({{0, 0}, {0, 0}});
  struct row {
    const char *what;
    int kind;
    // Points at one of the vectors above, which must stay alive as long as the table; only the
    // pointer is kept, so rows can share a matrix.
    const std::vector<R> *A;
    T alpha, beta;
    std::vector<R> y, expect;
  };
  // The usual result is y_0 = 2 + (1,1)i = (1, 1) and y_1 = (1,-1) + 3i = (1, 2), the second using
  // the conjugate of the stored element. With a packed diagonal of (2, 1) the first becomes (2,1)
  // + (-1,1) = (1, 2).
  const std::vector<row> table = {
      {"hemv", 0, &full, {1, 0}, {0, 0}, zero2, flat<T>({{1, 1}, {1, 2}})},
      {"hemv, diagonal imaginary parts unread",
       0,
       &full_real,
       {1, 0},
       {0, 0},
       zero2,
       flat<T>({{1, 1}, {1, 2}})},
      {"hbmv K = 1", 1, &full, {1, 0}, {0, 0}, zero2, flat<T>({{1, 1}, {1, 2}})},
      {"hbmv K = 0", 1, &full, {1, 0}, {0, 0}, zero2, flat<T>({{2, 0}, {0, 3}})},
      {"hpmv", 2, &packed, {1, 0}, {0, 0}, zero2, flat<T>({{1, 1}, {1, 2}})},
      {"hpmv multiplies by the whole diagonal",
       2,
       &packed_imag,
       {1, 0},
       {0, 0},
       zero2,
       flat<T>({{1, 2}, {1, 2}})},
      // beta = (1, 0) still rewrites y: (inf, 0) becomes (inf, NaN).
      {"beta pass always",
       0,
       &full,
       {0, 0},
       {1, 0},
       flat<T>({{inf, 0}, {1, 2}}),
       flat<T>({{inf, nan}, {1, 2}})},
  };
  for (const row &r : table) {
    SCOPED_TRACE(r.what);
    std::vector<R> y = r.y;
    // The bandwidth is taken from the row's label: text containing K = 0 selects 0, and any other
    // gives 1. Rewording that label would silently change what the row computes, and its expected
    // values would no longer match.
    const std::size_t K = std::string(r.what).find("K = 0") != std::string::npos ? 0 : 1;
    if (r.kind == 0) A_::sym(CblasUpper, 2, r.alpha, r.A->data(), 2, x.data(), 1, r.beta, y.data(), 1);
    if (r.kind == 1) A_::band(CblasUpper, 2, K, r.alpha, r.A->data(), 2, x.data(), 1, r.beta, y.data(), 1);
    if (r.kind == 2) A_::packed(CblasUpper, 2, r.alpha, r.A->data(), x.data(), 1, r.beta, y.data(), 1);
    EXPECT_TRUE(same(y, r.expect));
  }
}

}  // namespace

namespace {

// ---- View-level functions: the size checks and the hand-over to the raw kernels.
template <class T>
struct views;
// Puts the view-level functions of all four precisions behind one shape, as api does for the raw
// ones. SCAL hides the difference in passing scalars: it leaves a real value alone and turns a
// complex one into a pointer to the wrapper's own parameter, which lives until the call returns.
#define TEST_VIEWS(p, T, M_, V_, SYM, BAND, PACKED, SCAL)                                                  \
  template <>                                                                                              \
  struct views<T> {                                                                                        \
    using mat = M_;                                                                                        \
    using vec = V_;                                                                                        \
    static int gemv(int t, T a, const mat *A, const vec *X, T b, vec *Y) {                                 \
      return tarn_blas_##p##gemv(CBLAS_TRANSPOSE(t), SCAL(a), A, X, SCAL(b), Y);                           \
    }                                                                                                      \
    static int gbmv(int t, std::size_t KL, std::size_t KU, T a, const mat *A, const vec *X, T b, vec *Y) { \
      return tarn_blas_##p##gbmv(CBLAS_TRANSPOSE(t), KL, KU, SCAL(a), A, X, SCAL(b), Y);                   \
    }                                                                                                      \
    static int sym(int u, T a, const mat *A, const vec *X, T b, vec *Y) {                                  \
      return tarn_blas_##p##SYM(CBLAS_UPLO(u), SCAL(a), A, X, SCAL(b), Y);                                 \
    }                                                                                                      \
    static int band(int u, std::size_t K, T a, const mat *A, const vec *X, T b, vec *Y) {                  \
      return tarn_blas_##p##BAND(CBLAS_UPLO(u), K, SCAL(a), A, X, SCAL(b), Y);                             \
    }                                                                                                      \
    static int packed(int u, T a, const R_of<T> *Ap, const vec *X, T b, vec *Y) {                          \
      return tarn_blas_##p##PACKED(CBLAS_UPLO(u), SCAL(a), Ap, X, SCAL(b), Y);                             \
    }                                                                                                      \
  };
#define TEST_BY_VALUE(v) (v)
// Complex scalars through a pointer to a record of the same layout.
const tarn_cplx_c *by_pointer(const cx<float> &v) { return reinterpret_cast<const tarn_cplx_c *>(&v); }
// The cast relies on cx<double> and the library's record both being just re followed by im in the
// same real type. Adding a member to cx would break it without a compile error.
const tarn_cplx_z *by_pointer(const cx<double> &v) { return reinterpret_cast<const tarn_cplx_z *>(&v); }
#define TEST_BY_POINTER(v) by_pointer(v)
TEST_VIEWS(s, float, tarn_mat_s, tarn_vec_s, symv, sbmv, spmv, TEST_BY_VALUE)
TEST_VIEWS(d, double, tarn_mat_d, tarn_vec_d, symv, sbmv, spmv, TEST_BY_VALUE)
TEST_VIEWS(c, cx<float>, tarn_mat_c, tarn_vec_c, hemv, hbmv, hpmv, TEST_BY_POINTER)
TEST_VIEWS(z, cx<double>, tarn_mat_z, tarn_vec_z, hemv, hbmv, hpmv, TEST_BY_POINTER)

template <class T>
class ViewChecks : public ::testing::Test {};
TYPED_TEST_SUITE(ViewChecks, AllPrecisions);

// One view call on fresh random operands: returns the code and checks the contract around it
// (one report with the code's text and a line, or none; y untouched on failure, and on success
// exactly what the raw kernel gives with the views' fields).
template <class T>
struct view_case {
  using R = R_of<T>;
  using V = views<T>;
  std::size_t rows, cols, xs, ys;
  // The order of these members matters, since they are initialised in this order: Yraw takes its
  // length from Y, so Y has to come first.
  guarded<R> A, X, Y, Yraw;
  typename V::mat a;
  typename V::vec x, y, yraw;
  view_case(std::size_t r, std::size_t c, std::size_t xs_, std::size_t ys_)
      : rows(r),
        cols(c),
        xs(xs_),
        ys(ys_),
        A(std::max<std::size_t>(r * (c + 1) * traits<T>::w, 1)),
        X(std::max<std::size_t>(2 * xs_ * traits<T>::w, 1)),
        Y(std::max<std::size_t>(2 * ys_ * traits<T>::w, 1)),
        Yraw(Y.size()) {
    // A has one spare column per row and the vectors have stride 2, so a view function that passed
    // the number of columns as lda, or ignored a stride, would differ from the raw call. Yraw
    // starts equal to Y and receives the raw kernel's result when success is expected.
    A.fill_random();
    X.fill_random();
    Y.fill_random();
    std::copy(Y.data(), Y.data() + Y.size(), Yraw.data());
    // The views point into this object's own buffers. Their fields are filled as rows, columns,
    // row stride and data, then size, stride and data for the vectors.
    a = {r, c, c + 1, A.data()};
    x = {xs, 2, X.data()};
    y = {ys, 2, Y.data()};
    yraw = {ys, 2, Yraw.data()};
  }
  // Checks the contract for `code` after the call; `line` receives the reported line (or 0).
  void expect(int rc, int code, int *line) {
    // The list holds whatever was reported since it was last cleared, so the test has to call
    // clear_reports just before the view function.
    const auto &reps = tarntest::reports();
    EXPECT_EQ(rc, code);
    *line = 0;
    if (code == TARN_OK) {
      EXPECT_TRUE(reps.empty());
      // This is the same comparison as in the failure branch, but it means something else here:
      // the test has already run the raw kernel on Yraw. On failure Yraw still holds the original
      // values, so equality there shows that y was not touched.
      EXPECT_TRUE(bitwise_equal(Y.data(), Yraw.data(), Y.size())) << "not what the raw kernel gives";
    } else {
      // A fatal assertion stops this function, and the reported line then stays at 0. The count
      // must be checked first, since the lines below use the first entry.
      ASSERT_EQ(reps.size(), 1u);
      EXPECT_EQ(reps[0].code, code);
      EXPECT_EQ(reps[0].reason, code == TARN_ERR_SQUARE ? "matrix must be square" : "invalid length");
      EXPECT_EQ(reps[0].file, "blas/blas");
      *line = reps[0].line;
      EXPECT_TRUE(bitwise_equal(Y.data(), Yraw.data(), Y.size())) << "y written on failure";
    }
    EXPECT_TRUE(Y.guards_intact());
  }
};

TYPED_TEST(ViewChecks, GeneralProductsAcceptTheTranspositionSizeRule) {
  using T = TypeParam;
  using V = views<T>;
  using A_ = api<T>;
  struct row {
    int trans;
    std::size_t rows, cols, xs, ys;
    int code;
  };
  // Without transposition x must have as many elements as A has columns and y as many as it has
  // rows; with either transposition it is the other way round. The selectors 114, 0 and 110 are
  // refused with a length error even though the sizes given would suit a valid selector, unlike in
  // the raw kernels, where an unknown value transposes.
  const std::vector<row> table = {
      {CblasNoTrans, 3, 2, 2, 3, TARN_OK},
      {CblasNoTrans, 3, 2, 3, 3, TARN_ERR_LENGTH},
      {CblasNoTrans, 3, 2, 2, 2, TARN_ERR_LENGTH},
      {CblasTrans, 3, 2, 3, 2, TARN_OK},
      {CblasTrans, 3, 2, 2, 3, TARN_ERR_LENGTH},
      {CblasConjTrans, 3, 2, 3, 2, TARN_OK},
      {CblasConjTrans, 3, 2, 2, 3, TARN_ERR_LENGTH},
      {CblasConjTrans, 3, 2, 2, 2, TARN_ERR_LENGTH},
      {114, 3, 2, 3, 2, TARN_ERR_LENGTH},
      {0, 3, 2, 3, 2, TARN_ERR_LENGTH},
      {110, 3, 2, 2, 3, TARN_ERR_LENGTH},
      {CblasNoTrans, 0, 0, 0, 0, TARN_OK},
      {CblasTrans, 0, 4, 0, 4, TARN_OK},
  };
  const T alpha = traits<T>::make(R_of<T>(0.5), R_of<T>(-0.25)), beta = traits<T>::make(R_of<T>(2), 1);
  for (const bool band : {false, true}) {
    for (const row &r : table) {
      SCOPED_TRACE(std::string(band ? "gbmv" : "gemv") + " trans=" + std::to_string(r.trans) + " " +
                   std::to_string(r.rows) + "x" + std::to_string(r.cols) + " x=" + std::to_string(r.xs) +
                   " y=" + std::to_string(r.ys));
      view_case<T> c(r.rows, r.cols, r.xs, r.ys);
      // The raw kernel runs only for rows that should succeed. In the others Yraw must keep the
      // starting values for the check that y was left alone.
      if (r.code == TARN_OK) {  // what the view must hand over: M = rows, N = cols, ld, strides
        if (band) {
          A_::gbmv(r.trans, r.rows, r.cols, 1, 0, alpha, c.A.data(), int(r.cols + 1), c.X.data(), 2, beta,
                   c.Yraw.data(), 2);
        } else {
          A_::gemv(r.trans, r.rows, r.cols, alpha, c.A.data(), int(r.cols + 1), c.X.data(), 2, beta,
                   c.Yraw.data(), 2);
        }
      }
      // Cleared after the raw call and right before the view call, so that only the latter's
      // reports are counted.
      tarntest::clear_reports();
      const int rc = band ? V::gbmv(r.trans, 1, 0, alpha, &c.a, &c.x, beta, &c.y)
                          : V::gemv(r.trans, alpha, &c.a, &c.x, beta, &c.y);
      int line;
      c.expect(rc, r.code, &line);
    }
  }
}

TYPED_TEST(ViewChecks, SymmetricProductsCheckSquareThenXThenY) {
  using T = TypeParam;
  using V = views<T>;
  using A_ = api<T>;
  // The enumerators other than none also index the lines array below, so their number must fit its
  // four entries.
  enum which { none, square, xcheck, ycheck };
  struct row {
    std::size_t rows, cols, xs, ys;
    which fails;
  };
  // Several rows break more than one rule to fix the order of the checks. A 3 x 4 matrix with x =
  // 2 and y = 5 must be reported as not square, and a 3 x 3 one with x = 2 and y = 2 must fail at
  // the check on x. As both length checks share an error code, only the reported line tells them
  // apart.
  const std::vector<row> table = {
      {3, 4, 2, 5, square}, {4, 3, 3, 3, square}, {3, 3, 2, 3, xcheck}, {3, 3, 2, 2, xcheck},
      {3, 3, 3, 5, ycheck}, {3, 3, 3, 2, ycheck}, {3, 3, 3, 3, none},   {0, 0, 0, 0, none},
  };
  const T alpha = traits<T>::make(R_of<T>(0.5), R_of<T>(-0.25)), beta = traits<T>::make(R_of<T>(2), 1);
  for (const bool band : {false, true}) {
    // Kept separately for the full and band functions, because each reports from its own source
    // lines. Zero means that no line has been recorded yet.
    int lines[4] = {0, 0, 0, 0};
    for (const row &r : table) {
      SCOPED_TRACE(std::string(band ? "band" : "full") + " " + std::to_string(r.rows) + "x" +
                   std::to_string(r.cols) + " x=" + std::to_string(r.xs) + " y=" + std::to_string(r.ys));
      view_case<T> c(r.rows, r.cols, r.xs, r.ys);
      if (r.fails == none) {
        if (band) {
          A_::band(CblasLower, r.cols, 1, alpha, c.A.data(), int(r.cols + 1), c.X.data(), 2, beta,
                   c.Yraw.data(), 2);
        } else {
          A_::sym(CblasLower, r.cols, alpha, c.A.data(), int(r.cols + 1), c.X.data(), 2, beta, c.Yraw.data(),
                  2);
        }
      }
      tarntest::clear_reports();
      const int rc = band ? V::band(CblasLower, 1, alpha, &c.a, &c.x, beta, &c.y)
                          : V::sym(CblasLower, alpha, &c.a, &c.x, beta, &c.y);
      int line;
      c.expect(rc, r.fails == none ? TARN_OK : r.fails == square ? TARN_ERR_SQUARE : TARN_ERR_LENGTH, &line);
      if (r.fails != none) {
        // The first row that fails at a given check records its line, and later rows for the same
        // check must report the same one. A row that fails at the wrong check is caught this way
        // even when the error code happens to be right.
        if (lines[r.fails] == 0) lines[r.fails] = line;
        EXPECT_EQ(lines[r.fails], line) << "one check, one line";
      }
    }
    // Three checks, three distinct lines.
    EXPECT_NE(lines[square], lines[xcheck]);
    EXPECT_NE(lines[xcheck], lines[ycheck]);
    EXPECT_NE(lines[square], lines[ycheck]);
  }
}

TYPED_TEST(ViewChecks, PackedProductsCheckNothingAndTakeNFromX) {
  using T = TypeParam;
  using V = views<T>;
  using A_ = api<T>;
  const T alpha = traits<T>::make(R_of<T>(0.5), R_of<T>(-0.25)), beta = traits<T>::make(R_of<T>(2), 1);
  // X.size 3, Y.size 5: N = 3, only the first 3 elements of y change.
  view_case<T> c(6, 1, 3, 5);  // A holds at least the 6 elements of a packed 3 x 3 triangle
  // N is given as 3, the size of x, because that is what the view function has to pass on. The
  // view's y is longer, and no size error may come from that.
  A_::packed(CblasUpper, 3, alpha, c.A.data(), c.X.data(), 2, beta, c.Yraw.data(), 2);
  tarntest::clear_reports();
  const int rc = V::packed(CblasUpper, alpha, c.A.data(), &c.x, beta, &c.y);
  int line;
  c.expect(rc, TARN_OK, &line);
  const std::size_t w = traits<T>::w;
  // With stride 2, elements 3 and 4 of y begin at positions 6 and 8 times w. The raw call used N =
  // 3 and left them as they were in Yraw, so equality means that the view call did so too.
  for (std::size_t i = 3; i < 5; ++i)
    for (std::size_t k = 0; k < w; ++k) EXPECT_TRUE(same_bits(c.Y[2 * i * w + k], c.Yraw[2 * i * w + k]));
}

}  // namespace
