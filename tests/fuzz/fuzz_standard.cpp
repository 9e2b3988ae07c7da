// fuzz_standard.cpp: libFuzzer target over the standard interfaces (Fortran BLAS and CBLAS, 32-bit
// integers) in real and complex double precision, levels 1 to 3, full, band and packed storage.
// The fuzzer's bytes pick the routine, option characters (also invalid ones), scalars, sizes
// (negative too), leading dimensions (also too small), increments (negative and zero) and
// element values. Every operand has a heap block of exactly the span the standard's addressing
// gives it (column-major, lda, band and packed layouts, |inc| apart with a negative increment
// starting at the lowest address), and every call runs twice with the reals it must not read
// poisoned by two different NaNs (stride gaps, rows below m, the other triangle, outside the
// band, a unit diagonal, the imaginary part of a Hermitian diagonal that is read; A and x when
// alpha = 0; y or C when beta = 0, which must be assigned). A call must stay inside its
// operands (AddressSanitizer), give the same bits both times, write nothing it must not, and
// report exactly the reference's first failed argument check once through xerbla_ or
// cblas_xerbla (then write nothing), or report nothing. On inputs with finite values only, the
// reference BLAS run on the same operands must give the same values (exactly, but for solves
// and norms).
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_support.hpp"
#include "tarnblas/cblas.h"

// ---- The Fortran interface (32-bit integers; the hidden lengths of strings are not passed,
// the library ignores them). Complex arrays and scalars are pairs of doubles. ----
using fint = int;
using cf = const fint *;
using cd = const double *;
using cc = const char *;
extern "C" {
double ddot_(cf, cd, cf, cd, cf);
void daxpy_(cf, cd, cd, cf, double *, cf);
void dcopy_(cf, cd, cf, double *, cf);
void dswap_(cf, double *, cf, double *, cf);
void drot_(cf, double *, cf, double *, cf, cd, cd);
void drotm_(cf, double *, cf, double *, cf, cd);
void dscal_(cf, cd, double *, cf);
double dnrm2_(cf, cd, cf);
double dasum_(cf, cd, cf);
fint idamax_(cf, cd, cf);
void zdotusub_(cf, cd, cf, cd, cf, double *);
void zdotcsub_(cf, cd, cf, cd, cf, double *);
void zaxpy_(cf, cd, cd, cf, double *, cf);
void zcopy_(cf, cd, cf, double *, cf);
void zswap_(cf, double *, cf, double *, cf);
void zdrot_(cf, double *, cf, double *, cf, cd, cd);
void zscal_(cf, cd, double *, cf);
void zdscal_(cf, cd, double *, cf);
double dznrm2_(cf, cd, cf);
double dzasum_(cf, cd, cf);
fint izamax_(cf, cd, cf);

void dgemv_(cc, cf, cf, cd, cd, cf, cd, cf, cd, double *, cf);
void zgemv_(cc, cf, cf, cd, cd, cf, cd, cf, cd, double *, cf);
void dgbmv_(cc, cf, cf, cf, cf, cd, cd, cf, cd, cf, cd, double *, cf);
void zgbmv_(cc, cf, cf, cf, cf, cd, cd, cf, cd, cf, cd, double *, cf);
void dsymv_(cc, cf, cd, cd, cf, cd, cf, cd, double *, cf);
void zhemv_(cc, cf, cd, cd, cf, cd, cf, cd, double *, cf);
void dsbmv_(cc, cf, cf, cd, cd, cf, cd, cf, cd, double *, cf);
void zhbmv_(cc, cf, cf, cd, cd, cf, cd, cf, cd, double *, cf);
void dspmv_(cc, cf, cd, cd, cd, cf, cd, double *, cf);
void zhpmv_(cc, cf, cd, cd, cd, cf, cd, double *, cf);
void dtrmv_(cc, cc, cc, cf, cd, cf, double *, cf);
void dtrsv_(cc, cc, cc, cf, cd, cf, double *, cf);
void ztrmv_(cc, cc, cc, cf, cd, cf, double *, cf);
void ztrsv_(cc, cc, cc, cf, cd, cf, double *, cf);
void dtbmv_(cc, cc, cc, cf, cf, cd, cf, double *, cf);
void dtbsv_(cc, cc, cc, cf, cf, cd, cf, double *, cf);
void ztbmv_(cc, cc, cc, cf, cf, cd, cf, double *, cf);
void ztbsv_(cc, cc, cc, cf, cf, cd, cf, double *, cf);
void dtpmv_(cc, cc, cc, cf, cd, double *, cf);
void dtpsv_(cc, cc, cc, cf, cd, double *, cf);
void ztpmv_(cc, cc, cc, cf, cd, double *, cf);
void ztpsv_(cc, cc, cc, cf, cd, double *, cf);
void dger_(cf, cf, cd, cd, cf, cd, cf, double *, cf);
void zgeru_(cf, cf, cd, cd, cf, cd, cf, double *, cf);
void zgerc_(cf, cf, cd, cd, cf, cd, cf, double *, cf);
void dsyr_(cc, cf, cd, cd, cf, double *, cf);
void zher_(cc, cf, cd, cd, cf, double *, cf);
void dsyr2_(cc, cf, cd, cd, cf, cd, cf, double *, cf);
void zher2_(cc, cf, cd, cd, cf, cd, cf, double *, cf);
void dspr_(cc, cf, cd, cd, cf, double *);
void zhpr_(cc, cf, cd, cd, cf, double *);
void dspr2_(cc, cf, cd, cd, cf, cd, cf, double *);
void zhpr2_(cc, cf, cd, cd, cf, cd, cf, double *);

void dgemm_(cc, cc, cf, cf, cf, cd, cd, cf, cd, cf, cd, double *, cf);
void zgemm_(cc, cc, cf, cf, cf, cd, cd, cf, cd, cf, cd, double *, cf);
void dsymm_(cc, cc, cf, cf, cd, cd, cf, cd, cf, cd, double *, cf);
void zsymm_(cc, cc, cf, cf, cd, cd, cf, cd, cf, cd, double *, cf);
void zhemm_(cc, cc, cf, cf, cd, cd, cf, cd, cf, cd, double *, cf);
void dsyrk_(cc, cc, cf, cf, cd, cd, cf, cd, double *, cf);
void zsyrk_(cc, cc, cf, cf, cd, cd, cf, cd, double *, cf);
void zherk_(cc, cc, cf, cf, cd, cd, cf, cd, double *, cf);
void dsyr2k_(cc, cc, cf, cf, cd, cd, cf, cd, cf, cd, double *, cf);
void zsyr2k_(cc, cc, cf, cf, cd, cd, cf, cd, cf, cd, double *, cf);
void zher2k_(cc, cc, cf, cf, cd, cd, cf, cd, cf, cd, double *, cf);
void dtrmm_(cc, cc, cc, cc, cf, cf, cd, cd, cf, double *, cf);
void dtrsm_(cc, cc, cc, cc, cf, cf, cd, cd, cf, double *, cf);
void ztrmm_(cc, cc, cc, cc, cf, cf, cd, cd, cf, double *, cf);
void ztrsm_(cc, cc, cc, cc, cf, cf, cd, cd, cf, double *, cf);

// Set by the library while it reports on a row-major CBLAS call.
extern int RowMajorStrg;
}

// Every routine the target calls, for the tables of ours and the reference's.
#define STANDARD_ROUTINES(X)                                                                                 \
  X(ddot_)                                                                                                   \
  X(daxpy_)                                                                                                  \
  X(dcopy_)                                                                                                  \
  X(dswap_)                                                                                                  \
  X(drot_)                                                                                                   \
  X(drotm_)                                                                                                  \
  X(dscal_)                                                                                                  \
  X(dnrm2_) X(dasum_) X(idamax_) X(zdotusub_) X(zdotcsub_) X(zaxpy_) X(zcopy_) X(zswap_) X(zdrot_) X(zscal_) \
      X(zdscal_) X(dznrm2_) X(dzasum_) X(izamax_) X(dgemv_) X(zgemv_) X(dgbmv_) X(zgbmv_) X(dsymv_)          \
          X(zhemv_) X(dsbmv_) X(zhbmv_) X(dspmv_) X(zhpmv_) X(dtrmv_) X(dtrsv_) X(ztrmv_) X(ztrsv_)          \
              X(dtbmv_) X(dtbsv_) X(ztbmv_) X(ztbsv_) X(dtpmv_) X(dtpsv_) X(ztpmv_) X(ztpsv_) X(dger_)       \
                  X(zgeru_) X(zgerc_) X(dsyr_) X(zher_) X(dsyr2_) X(zher2_) X(dspr_) X(zhpr_) X(dspr2_)      \
                      X(zhpr2_) X(dgemm_) X(zgemm_) X(dsymm_) X(zsymm_) X(zhemm_) X(dsyrk_) X(zsyrk_)        \
                          X(zherk_) X(dsyr2k_) X(zsyr2k_) X(zher2k_) X(dtrmm_) X(dtrsm_) X(ztrmm_) X(ztrsm_) \
                              X(cblas_ddot) X(cblas_idamax) X(cblas_zdotu_sub) X(cblas_zdotc_sub)            \
                                  X(cblas_izamax) X(cblas_dgemv) X(cblas_zgemv) X(cblas_dgemm)               \
                                      X(cblas_zgemm) X(cblas_zhemv) X(cblas_zher) X(cblas_zher2)             \
                                          X(cblas_ztrmv) X(cblas_ztrsv)

// ---- The program's own reporters: they take the place of the library's (linked statically,
// the archive's reporters are never pulled in) and record what they are given. ----
namespace {
struct report {
  std::string routine;  // trailing blanks removed
  long long info;
  bool cblas;
  int row_major;
};
std::vector<report> received;
std::string trimmed(const char *s, std::size_t n) {
  std::string r(s, n);
  while (!r.empty() && (r.back() == ' ' || r.back() == '\0')) r.pop_back();
  return r;
}
}  // namespace

namespace fuzz {
int &reports() {
  static int count = 0;
  count = int(received.size());
  return count;
}
}  // namespace fuzz

extern "C" __attribute__((visibility("default"))) void xerbla_(const char *srname, const fint *info,
                                                               std::size_t len) {
  received.push_back({trimmed(srname, len), *info, false, 0});
}
extern "C" __attribute__((visibility("default"))) void cblas_xerbla(CBLAS_INT p, const char *rout,
                                                                    const char *, ...) {
  received.push_back({trimmed(rout, std::strlen(rout)), p, true, RowMajorStrg});
}

namespace {

// The routines of one library: ours (linked in) or the reference's, loaded into a link-map
// namespace of its own so that its internal calls (and its xerbla_, which stops the program)
// stay inside it. Calls go through `L`, which the oracle run points at the reference.
struct library {
#define TB_MEMBER(f) decltype(&::f) f;
  STANDARD_ROUTINES(TB_MEMBER)
#undef TB_MEMBER
};
const library ours = {
#define TB_OURS(f) &::f,
    STANDARD_ROUTINES(TB_OURS)
#undef TB_OURS
};
// Null where the reference BLAS (Debian's libblas3) is not installed.
const library *load_reference() {
  static library ref;
  void *h = dlmopen(LM_ID_NEWLM, "/usr/lib/x86_64-linux-gnu/blas/libblas.so.3", RTLD_NOW | RTLD_LOCAL);
  if (h == nullptr) return nullptr;
#define TB_LOAD(f)                                        \
  ref.f = reinterpret_cast<decltype(&::f)>(dlsym(h, #f)); \
  if (ref.f == nullptr) return nullptr;
  STANDARD_ROUTINES(TB_LOAD)
#undef TB_LOAD
  return &ref;
}
const library *const reference = load_reference();
const library *L = &ours;

// Set per input: whether the elements and scalars are all finite (only then is the reference
// run: with infinities and NaNs the order of operations may decide the result), and whether
// the result is rounded (solves, norms) rather than exact. The elements are multiples of 1/8
// below 8 in magnitude and the sizes at most 8, so products and sums are exact in any order.
bool finite_only = false;
bool rounded = false;
// Calls the reference gets wrong, which are not run on it: its row-major cblas_zgemv with
// ConjTrans conjugates copies of x and y in loops that never end when M = 0 (their bounds are
// set only for M > 0).
bool skip_reference = false;
// The scalars of the input, shown with FUZZ_SHOW.
double show_alpha[2], show_beta[2];

}  // namespace

namespace {

using R = double;
using fuzz::operand;
using fuzz::role;
using idx = std::ptrdiff_t;
// Which role real p of element (i, j) (row, column) plays.
using picker = std::function<role(idx i, idx j, int p)>;
role every(idx, idx, int) { return role::element; }

// One operand as the standard lays it out.
struct shape {
  enum kind_t { vec, mat, packed } kind;
  idx n = 0;     // vec: elements; mat: rows; packed: order
  idx cols = 0;  // mat
  idx ld = 0;    // mat: leading dimension (smaller than n only in a call that must be rejected)
  idx inc = 1;   // vec: increment
  int w = 1;     // reals per element
  picker which = every;
  bool upper = true;      // packed: which triangle is stored
  bool unread = false;    // nothing of it may be touched (alpha = 0)
  bool assigned = false;  // its elements must be written and not read (beta = 0)
};
shape vec(idx n, idx inc, int w) {
  shape s{shape::vec};
  s.n = n, s.inc = inc, s.w = w;
  return s;
}
shape mat(idx rows, idx cols, idx ld, int w, picker which = every) {
  shape s{shape::mat};
  s.n = rows, s.cols = cols, s.ld = ld, s.w = w, s.which = std::move(which);
  return s;
}
shape packed(idx n, bool upper, int w, picker which) {
  shape s{shape::packed};
  s.n = n, s.upper = upper, s.w = w, s.which = std::move(which);
  return s;
}
shape unread(shape s, bool yes) {
  s.unread = yes;
  return s;
}
shape assigned(shape s, bool yes) {
  s.assigned = yes;
  return s;
}

idx nonneg(idx v) { return v > 0 ? v : 0; }

void build(operand<R> &op, const shape &s) {
  if (s.kind == shape::vec) {
    op.vector(std::size_t(nonneg(s.n)), std::size_t(s.inc < 0 ? -s.inc : s.inc), s.w);
  } else if (s.kind == shape::mat) {
    // Column-major: column j at j*ld, the row-major layout of the transpose.
    const idx rows = nonneg(s.n), cols = nonneg(s.cols), ld = s.ld > rows ? s.ld : rows;
    const picker which = s.which;
    op.matrix(std::size_t(cols), std::size_t(rows), std::size_t(ld), s.w,
              [which](std::size_t c, std::size_t r, int p) { return which(idx(r), idx(c), p); });
  } else {
    const idx n = nonneg(s.n);
    op.packed(std::size_t(n * (n + 1) / 2), s.w);
    std::size_t k = 0;
    for (idx j = 0; j < n; ++j)
      for (idx i = s.upper ? 0 : j; i < (s.upper ? j + 1 : n); ++i, ++k)
        for (int p = 0; p < s.w; ++p) op.roles[k * s.w + p] = s.which(i, j, p);
  }
  for (role &r : op.roles) {
    if (s.unread) r = role::outside;
    if (s.assigned && r == role::element) r = role::write_only;
  }
}

// The report a call must give: none (info 0) or one, naming the routine and the argument.
struct expect {
  const char *routine;
  int info = 0;
  bool cblas = false;
  bool row_major = false;
};

// The first check that fails, in the order given: its argument number, or 0.
int first_failed(std::initializer_list<std::pair<bool, int>> checks) {
  for (const auto &c : checks)
    if (c.first) return c.second;
  return 0;
}

char up(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
bool is(char c, char u) { return up(c) == u; }
bool one_of(char c, const char *set) { return c != 0 && std::strchr(set, up(c)) != nullptr; }
idx max1(idx v) { return v > 1 ? v : 1; }

using call_fn = std::function<void(std::vector<R *> &, R *)>;

// Whether our result x and the reference's y agree: the same bits, equal (zeros of either
// sign), or for a rounded result close (within tol) or not finite in either (a solve with a zero
// on the diagonal).
bool agree(R x, R y, R tol) {
  if (fuzz::same_bits(x, y) || x == y) return true;
  if (!rounded) return false;
  if (!std::isfinite(x) || !std::isfinite(y)) return true;
  return std::fabs(x - y) <= tol;
}

// Runs `call` once more with the reference's routines on the operands as they were before our
// run `a` and compares every real the call may write, and the scalar results.
void compare_with_reference(const std::vector<shape> &shapes,
                            const std::vector<std::unique_ptr<operand<R>>> &a,
                            const std::vector<std::vector<R>> &before, const R *res_a, const call_fn &call) {
  std::vector<std::unique_ptr<operand<R>>> c;
  std::vector<R *> pc;
  for (std::size_t k = 0; k < shapes.size(); ++k) {
    c.push_back(std::make_unique<operand<R>>());
    build(*c.back(), shapes[k]);
    if (c[k]->span != 0) std::memcpy(c[k]->data, before[k].data(), c[k]->span * sizeof(R));
    pc.push_back(c[k]->data);
  }
  R res_c[2] = {7, 7};
  L = reference;
  call(pc, res_c);
  L = &ours;
  R scale = 1;
  for (auto &op : c)
    for (std::size_t q = 0; q < op->span; ++q)
      if (std::isfinite(op->data[q])) scale = std::fmax(scale, std::fabs(op->data[q]));
  for (int q = 0; q < 2; ++q)
    if (std::isfinite(res_c[q])) scale = std::fmax(scale, std::fabs(res_c[q]));
  const R tol = 1e-9 * scale;
  for (int q = 0; q < 2; ++q)
    if (!agree(res_a[q], res_c[q], tol)) {
      std::fprintf(stderr, "result %d: %.17g, the reference %.17g\n", q, res_a[q], res_c[q]);
      fuzz::fail("a result differs from the reference's");
    }
  for (std::size_t k = 0; k < shapes.size(); ++k)
    for (std::size_t q = 0; q < c[k]->span; ++q)
      if (c[k]->roles[q] != role::outside && !agree(a[k]->data[q], c[k]->data[q], tol)) {
        std::fprintf(stderr, "operand %zu real %zu: %.17g, the reference %.17g\n", k, q, a[k]->data[q],
                     c[k]->data[q]);
        fuzz::fail("a value differs from the reference's");
      }
}

// Runs `call` on two copies of the operands (the reals it must not read holding poison 0, then
// poison 1) and holds it to the rules above. `does_work`: an accepted call that is not a quick
// return (so the `assigned` operands must be written).
void check(FuzzedDataProvider &in, const std::vector<shape> &shapes, const expect &e, bool does_work,
           const call_fn &call) {
  const bool show = std::getenv("FUZZ_SHOW") != nullptr;
  if (show) {  // reproducing a failure: name the operands' shapes
    std::fprintf(stderr, "%s: expected report %d, alpha (%g, %g), beta (%g, %g)\n", e.routine, e.info,
                 show_alpha[0], show_alpha[1], show_beta[0], show_beta[1]);
    for (const shape &s : shapes)
      std::fprintf(stderr, "%s n %td cols %td ld %td inc %td width %d%s%s\n",
                   s.kind == shape::vec   ? "vector"
                   : s.kind == shape::mat ? "matrix"
                                          : "packed",
                   s.n, s.cols, s.ld, s.inc, s.w, s.unread ? " unread" : "", s.assigned ? " assigned" : "");
  }
  const std::size_t count = shapes.size();
  std::vector<std::unique_ptr<operand<R>>> a, b;
  std::vector<R *> pa, pb;
  for (const shape &s : shapes) {
    a.push_back(std::make_unique<operand<R>>());
    b.push_back(std::make_unique<operand<R>>());
    build(*a.back(), s);
    build(*b.back(), s);
    pa.push_back(a.back()->data);
    pb.push_back(b.back()->data);
  }
  for (std::size_t k = 0; k < count; ++k) {
    a[k]->fill(in);
    if (finite_only)
      for (std::size_t q = 0; q < a[k]->span; ++q)
        if (a[k]->roles[q] == role::element && !std::isfinite(a[k]->data[q])) a[k]->data[q] = R(0.75);
    b[k]->fill_like(*a[k]);
  }
  std::vector<std::vector<R>> before;
  for (auto &p : a) before.push_back(p->copy());
  R res_a[2] = {7, 7}, res_b[2] = {7, 7};
  received.clear();
  call(pa, res_a);
  const std::vector<report> reports_a = received;
  received.clear();
  call(pb, res_b);
  const std::vector<report> &reports_b = received;
  bool same = reports_a.size() == reports_b.size();
  for (std::size_t k = 0; same && k < reports_a.size(); ++k)
    same = reports_a[k].routine == reports_b[k].routine && reports_a[k].info == reports_b[k].info;
  if (!same) fuzz::fail("the poison changed the outcome");
  if (e.info == 0 && !reports_a.empty()) {
    std::fprintf(stderr, "%s reported argument %lld of a valid call\n", reports_a[0].routine.c_str(),
                 reports_a[0].info);
    fuzz::fail("a report on a valid call");
  }
  if (e.info != 0) {
    if (reports_a.size() != 1) {
      std::fprintf(stderr, "expected argument %d, got %zu reports\n", e.info, reports_a.size());
      fuzz::fail("a rejected call without exactly one report");
    }
    const report &r = reports_a[0];
    if (r.routine != e.routine || r.info != e.info || r.cblas != e.cblas ||
        (r.row_major != 0) != e.row_major) {
      std::fprintf(stderr, "expected %s argument %d%s, got %s argument %lld%s\n", e.routine, e.info,
                   e.row_major ? " (row-major)" : "", r.routine.c_str(), r.info,
                   r.row_major ? " (row-major)" : "");
      fuzz::fail("the wrong report");
    }
  }
  if (std::memcmp(res_a, res_b, sizeof res_a) != 0) fuzz::fail("a result depends on a real it must not read");
  if (finite_only && !skip_reference && reference != nullptr && e.info == 0)
    compare_with_reference(shapes, a, before, res_a, call);
  for (std::size_t k = 0; k < count; ++k) {
    if (show) std::fprintf(stderr, "checking operand %zu\n", k);
    fuzz::compare_runs(*a[k], *b[k], e.info != 0, false, before[k]);
    if (shapes[k].assigned && e.info == 0 && does_work)
      for (std::size_t q = 0; q < a[k]->span; ++q)
        if (a[k]->roles[q] == role::write_only && fuzz::same_bits(a[k]->data[q], fuzz::poison<R>(0)))
          fuzz::fail("beta = 0 (or alpha = 0) left a value that must be assigned");
  }
}

// ---- Arguments from the fuzzer's bytes ----

fint dim(FuzzedDataProvider &in) {
  return in.ConsumeIntegralInRange<int>(0, 40) == 0 ? -1 : in.ConsumeIntegralInRange<int>(0, 8);
}
fint inc(FuzzedDataProvider &in) { return in.ConsumeIntegralInRange<int>(-3, 3); }
// A leading dimension: mostly at least the least allowed, sometimes one short of it.
fint lead(FuzzedDataProvider &in, idx least) {
  return fint(least +
              (in.ConsumeIntegralInRange<int>(0, 15) == 0 ? -1 : in.ConsumeIntegralInRange<int>(0, 2)));
}
char option(FuzzedDataProvider &in, const char *set) {
  const std::size_t n = std::strlen(set);
  // Mostly a letter of the set in either case, sometimes one outside it.
  if (in.ConsumeIntegralInRange<int>(0, 15) == 0) return in.ConsumeBool() ? 'X' : 'A';
  const char c = set[in.ConsumeIntegralInRange<std::size_t>(0, n - 1)];
  return in.ConsumeBool() ? char(c - 'A' + 'a') : c;
}
R value(FuzzedDataProvider &in) {
  const int k = in.ConsumeIntegralInRange<int>(0, 9);
  if (k == 0) return R(1);  // beta = 1: the quick returns
  return operand<R>::value(in);
}

// Element pickers for column-major storage.
enum class diagonal { read, unread, real_read, real_updated };
role on_diagonal(diagonal d, int p) {
  if (d == diagonal::unread) return role::outside;
  if (p == 1 && d == diagonal::real_read) return role::outside;
  if (p == 1 && d == diagonal::real_updated) return role::write_only;
  return role::element;
}
// The triangle `upper` of a dense matrix.
picker triangle(bool upper, diagonal d) {
  return [upper, d](idx i, idx j, int p) {
    if (upper ? i > j : i < j) return role::outside;
    return i == j ? on_diagonal(d, p) : role::element;
  };
}
// Packed storage holds only the triangle: the diagonal is what remains to pick.
picker packed_triangle(diagonal d) {
  return [d](idx i, idx j, int p) { return i == j ? on_diagonal(d, p) : role::element; };
}
// A general band (m rows, kl below, ku above the diagonal), stored as rows r of column j:
// element (r - ku + j, j).
picker general_band(idx m, idx kl, idx ku) {
  return [m, kl, ku](idx r, idx j, int) {
    const idx i = r - ku + j;
    return r <= kl + ku && i >= 0 && i < m ? role::element : role::outside;
  };
}
// A triangular band of order n with k off-diagonals: upper, element (r - k + j, j) in row r;
// lower, element (r + j, j).
picker triangular_band(bool upper, idx n, idx k, diagonal d) {
  return [upper, n, k, d](idx r, idx j, int p) {
    if (r > k) return role::outside;
    const idx i = upper ? r - k + j : r + j;
    if (i < 0 || i >= n) return role::outside;
    return i == j ? on_diagonal(d, p) : role::element;
  };
}

bool zero(const R *s, int w) { return s[0] == 0 && (w == 1 || s[1] == 0); }
bool one(const R *s, int w) { return s[0] == 1 && (w == 1 || s[1] == 0); }

CBLAS_TRANSPOSE trans_enum(char t) {
  return is(t, 'N')   ? CblasNoTrans
         : is(t, 'T') ? CblasTrans
         : is(t, 'C') ? CblasConjTrans
                      : CBLAS_TRANSPOSE(0);
}

const char *const call_names[] = {"ddot / cblas_ddot",
                                  "daxpy",
                                  "dcopy / dswap",
                                  "drot / drotm",
                                  "dscal, dnrm2, dasum, idamax",
                                  "zdotu / zdotc (sub, cblas)",
                                  "zaxpy / zcopy / zswap / zdrot",
                                  "zscal / zdscal, dznrm2, dzasum, izamax",
                                  "dgemv / zgemv (Fortran, CBLAS)",
                                  "dgbmv / zgbmv",
                                  "dsymv / zhemv",
                                  "dsbmv / zhbmv",
                                  "dspmv / zhpmv",
                                  "dtrmv / dtrsv / ztrmv / ztrsv",
                                  "dtbmv / dtbsv / ztbmv / ztbsv",
                                  "dtpmv / dtpsv / ztpmv / ztpsv",
                                  "dger / zgeru / zgerc",
                                  "dsyr / zher",
                                  "dsyr2 / zher2",
                                  "dspr / zhpr",
                                  "dspr2 / zhpr2",
                                  "dgemm / zgemm (Fortran, CBLAS)",
                                  "dsymm / zsymm / zhemm",
                                  "dsyrk / zsyrk / zherk",
                                  "dsyr2k / zsyr2k / zher2k",
                                  "cblas_zhemv / cblas_zher / cblas_zher2 / cblas_ztrmv / cblas_ztrsv",
                                  "dtrmm / dtrsm / ztrmm / ztrsm"};
constexpr int call_count = int(sizeof call_names / sizeof call_names[0]);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size) {
  FuzzedDataProvider in(bytes, size);
  finite_only = in.ConsumeBool();
  rounded = false;
  skip_reference = false;
  const auto scalar = [&in] {
    const R v = value(in);
    return finite_only && !std::isfinite(v) ? R(0.75) : v;
  };
  const R alpha[2] = {scalar(), scalar()}, beta[2] = {scalar(), scalar()};
  std::memcpy(show_alpha, alpha, sizeof alpha);
  std::memcpy(show_beta, beta, sizeof beta);
  const bool cx = in.ConsumeBool();  // complex double, else double
  const int w = cx ? 2 : 1;
  const int variant = in.ConsumeIntegralInRange<int>(0, 3);
  const int which_call = in.ConsumeIntegralInRange<int>(0, call_count - 1);
  fuzz::current_call() = call_names[which_call];
  // alpha and beta as the routine takes them: complex, or the real part.
  const bool a0 = zero(alpha, w), b0 = zero(beta, w), b1 = one(beta, w);
  switch (which_call) {
    // ---- Level 1: no argument checks; n <= 0 does nothing ----
    case 0: {
      const fint n = dim(in), ix = inc(in), iy = inc(in);
      check(in, {vec(n, ix, 1), vec(n, iy, 1)}, {"ddot"}, false, [=](std::vector<R *> &o, R *r) {
        r[0] = variant == 0 ? L->cblas_ddot(n, o[0], ix, o[1], iy) : L->ddot_(&n, o[0], &ix, o[1], &iy);
      });
      break;
    }
    case 1: {
      const fint n = dim(in), ix = inc(in), iy = inc(in);
      check(in, {vec(n, ix, 1), vec(n, iy, 1)}, {"daxpy"}, false,
            [=](std::vector<R *> &o, R *) { L->daxpy_(&n, alpha, o[0], &ix, o[1], &iy); });
      break;
    }
    case 2: {
      const fint n = dim(in), ix = inc(in), iy = inc(in);
      check(in, {vec(n, ix, w), vec(n, iy, w)}, {"copy"}, false, [=](std::vector<R *> &o, R *) {
        if (variant & 1) {
          (cx ? L->zswap_ : L->dswap_)(&n, o[0], &ix, o[1], &iy);
        } else {
          (cx ? L->zcopy_ : L->dcopy_)(&n, o[0], &ix, o[1], &iy);
        }
      });
      break;
    }
    case 3: {
      const fint n = dim(in), ix = inc(in), iy = inc(in);
      const R P[5] = {R(in.ConsumeIntegralInRange<int>(-2, 1)), alpha[0], alpha[1], beta[0], beta[1]};
      check(in, {vec(n, ix, 1), vec(n, iy, 1)}, {"rot"}, false, [=](std::vector<R *> &o, R *) {
        if (variant & 1) {
          L->drot_(&n, o[0], &ix, o[1], &iy, &alpha[0], &beta[0]);
        } else {
          L->drotm_(&n, o[0], &ix, o[1], &iy, P);
        }
      });
      break;
    }
    case 4: {
      const fint n = dim(in), ix = inc(in);
      rounded = true;  // the norm
      check(in, {vec(n, ix, 1)}, {"scal"}, false, [=](std::vector<R *> &o, R *r) {
        L->dscal_(&n, alpha, o[0], &ix);
        r[0] = L->dnrm2_(&n, o[0], &ix) + L->dasum_(&n, o[0], &ix);
        r[1] = variant == 0 ? R(L->cblas_idamax(n, o[0], ix)) : R(L->idamax_(&n, o[0], &ix));
      });
      break;
    }
    case 5: {
      const fint n = dim(in), ix = inc(in), iy = inc(in);
      check(in, {vec(n, ix, 2), vec(n, iy, 2)}, {"zdot"}, false, [=](std::vector<R *> &o, R *r) {
        switch (variant) {
          case 0:
            return L->zdotusub_(&n, o[0], &ix, o[1], &iy, r);
          case 1:
            return L->zdotcsub_(&n, o[0], &ix, o[1], &iy, r);
          case 2:
            return L->cblas_zdotu_sub(n, o[0], ix, o[1], iy, r);
          default:
            return L->cblas_zdotc_sub(n, o[0], ix, o[1], iy, r);
        }
      });
      break;
    }
    case 6: {
      const fint n = dim(in), ix = inc(in), iy = inc(in);
      check(in, {vec(n, ix, 2), vec(n, iy, 2)}, {"zaxpy"}, false, [=](std::vector<R *> &o, R *) {
        switch (variant) {
          case 0:
            return L->zaxpy_(&n, alpha, o[0], &ix, o[1], &iy);
          case 1:
            return L->zcopy_(&n, o[0], &ix, o[1], &iy);
          case 2:
            return L->zswap_(&n, o[0], &ix, o[1], &iy);
          default:
            return L->zdrot_(&n, o[0], &ix, o[1], &iy, &alpha[0], &beta[0]);
        }
      });
      break;
    }
    case 7: {
      const fint n = dim(in), ix = inc(in);
      rounded = true;  // the norm
      check(in, {vec(n, ix, 2)}, {"zscal"}, false, [=](std::vector<R *> &o, R *r) {
        if (variant & 1) {
          L->zscal_(&n, alpha, o[0], &ix);
        } else {
          L->zdscal_(&n, alpha, o[0], &ix);
        }
        r[0] = L->dznrm2_(&n, o[0], &ix) + L->dzasum_(&n, o[0], &ix);
        r[1] = variant & 2 ? R(L->cblas_izamax(n, o[0], ix)) : R(L->izamax_(&n, o[0], &ix));
      });
      break;
    }
    // ---- Level 2 ----
    case 8: {  // gemv: Fortran, or CBLAS in either layout (a row-major call is the column-major
               // problem with M and N exchanged and op(A) transposed)
      const int iface = variant % 3;  // 0 Fortran, 1 CBLAS column-major, 2 CBLAS row-major
      char t = option(in, "NTC");
      if (iface == 2 && is(t, 'C')) t = 'T';
      const fint m = dim(in), n = dim(in), lda = lead(in, max1(m)), ix = inc(in), iy = inc(in);
      const bool bad_layout = iface > 0 && in.ConsumeIntegralInRange<int>(0, 31) == 0;
      const bool nt = is(t, 'N');
      const idx lenx = nt ? n : m, leny = nt ? m : n;
      int info = first_failed(
          {{!one_of(t, "NTC"), 1}, {m < 0, 2}, {n < 0, 3}, {lda < max1(m), 6}, {ix == 0, 8}, {iy == 0, 11}});
      const char *name = cx ? "ZGEMV" : "DGEMV";
      expect e{name, info};
      if (iface > 0) {
        e = {cx ? "cblas_zgemv" : "cblas_dgemv",
             bad_layout  ? 1
             : info == 0 ? 0
                         : info + 1,
             true, !bad_layout && iface == 2};
      }
      // The row-major caller's option: its NoTrans is the column-major 'T', Trans and ConjTrans 'N'.
      const CBLAS_TRANSPOSE ct = iface == 2 ? (!one_of(t, "NT") ? CBLAS_TRANSPOSE(0)
                                               : is(t, 'N')     ? (variant & 1 ? CblasTrans : CblasConjTrans)
                                                                : CblasNoTrans)
                                            : trans_enum(t);
      const bool works = m > 0 && n > 0 && !(a0 && b1);
      skip_reference = cx && iface == 2 && ct == CblasConjTrans && n == 0;
      check(in, {unread(mat(m, n, lda, w), a0), unread(vec(lenx, ix, w), a0), assigned(vec(leny, iy, w), b0)},
            e, works, [=](std::vector<R *> &o, R *) {
              if (iface == 0)
                return (cx ? L->zgemv_ : L->dgemv_)(&t, &m, &n, alpha, o[0], &lda, o[1], &ix, beta, o[2],
                                                    &iy);
              const CBLAS_LAYOUT layout = bad_layout   ? CBLAS_LAYOUT(0)
                                          : iface == 1 ? CblasColMajor
                                                       : CblasRowMajor;
              const fint M = iface == 2 ? n : m, N = iface == 2 ? m : n;
              if (cx) return L->cblas_zgemv(layout, ct, M, N, alpha, o[0], lda, o[1], ix, beta, o[2], iy);
              L->cblas_dgemv(layout, ct, M, N, alpha[0], o[0], lda, o[1], ix, beta[0], o[2], iy);
            });
      break;
    }
    case 9: {
      const char t = option(in, "NTC");
      const fint m = dim(in), n = dim(in), kl = dim(in), ku = dim(in);
      const fint lda = lead(in, nonneg(kl) + nonneg(ku) + 1), ix = inc(in), iy = inc(in);
      const bool nt = is(t, 'N');
      const idx lenx = nt ? n : m, leny = nt ? m : n;
      const int info = first_failed({{!one_of(t, "NTC"), 1},
                                     {m < 0, 2},
                                     {n < 0, 3},
                                     {kl < 0, 4},
                                     {ku < 0, 5},
                                     {lda < kl + ku + 1, 8},
                                     {ix == 0, 10},
                                     {iy == 0, 13}});
      check(in,
            {unread(mat(nonneg(kl) + nonneg(ku) + 1, n, lda, w, general_band(m, kl, ku)), a0),
             unread(vec(lenx, ix, w), a0), assigned(vec(leny, iy, w), b0)},
            {cx ? "ZGBMV" : "DGBMV", info}, m > 0 && n > 0, [=](std::vector<R *> &o, R *) {
              (cx ? L->zgbmv_ : L->dgbmv_)(&t, &m, &n, &kl, &ku, alpha, o[0], &lda, o[1], &ix, beta, o[2],
                                           &iy);
            });
      break;
    }
    case 10: {
      const char u = option(in, "UL");
      const fint n = dim(in), lda = lead(in, max1(n)), ix = inc(in), iy = inc(in);
      const int info =
          first_failed({{!one_of(u, "UL"), 1}, {n < 0, 2}, {lda < max1(n), 5}, {ix == 0, 7}, {iy == 0, 10}});
      check(in,
            {unread(mat(n, n, lda, w, triangle(is(u, 'U'), cx ? diagonal::real_read : diagonal::read)), a0),
             unread(vec(n, ix, w), a0), assigned(vec(n, iy, w), b0)},
            {cx ? "ZHEMV" : "DSYMV", info}, n > 0, [=](std::vector<R *> &o, R *) {
              (cx ? L->zhemv_ : L->dsymv_)(&u, &n, alpha, o[0], &lda, o[1], &ix, beta, o[2], &iy);
            });
      break;
    }
    case 11: {
      const char u = option(in, "UL");
      const fint n = dim(in), k = dim(in), lda = lead(in, nonneg(k) + 1), ix = inc(in), iy = inc(in);
      const int info = first_failed(
          {{!one_of(u, "UL"), 1}, {n < 0, 2}, {k < 0, 3}, {lda < k + 1, 6}, {ix == 0, 8}, {iy == 0, 11}});
      const diagonal d = cx ? diagonal::real_read : diagonal::read;
      check(in,
            {unread(mat(nonneg(k) + 1, n, lda, w, triangular_band(is(u, 'U'), n, k, d)), a0),
             unread(vec(n, ix, w), a0), assigned(vec(n, iy, w), b0)},
            {cx ? "ZHBMV" : "DSBMV", info}, n > 0, [=](std::vector<R *> &o, R *) {
              (cx ? L->zhbmv_ : L->dsbmv_)(&u, &n, &k, alpha, o[0], &lda, o[1], &ix, beta, o[2], &iy);
            });
      break;
    }
    case 12: {
      const char u = option(in, "UL");
      const fint n = dim(in), ix = inc(in), iy = inc(in);
      const int info = first_failed({{!one_of(u, "UL"), 1}, {n < 0, 2}, {ix == 0, 6}, {iy == 0, 9}});
      const diagonal d = cx ? diagonal::real_read : diagonal::read;
      check(in,
            {unread(packed(n, is(u, 'U'), w, packed_triangle(d)), a0), unread(vec(n, ix, w), a0),
             assigned(vec(n, iy, w), b0)},
            {cx ? "ZHPMV" : "DSPMV", info}, n > 0, [=](std::vector<R *> &o, R *) {
              (cx ? L->zhpmv_ : L->dspmv_)(&u, &n, alpha, o[0], o[1], &ix, beta, o[2], &iy);
            });
      break;
    }
    case 13:
    case 14:
    case 15: {  // triangular products and solves: full, band, packed
      const char u = option(in, "UL"), t = option(in, "NTC"), dg = option(in, "NU");
      const bool solve = variant & 1;
      rounded = solve;
      const fint n = dim(in), k = which_call == 14 ? dim(in) : 0;
      const idx least = which_call == 13 ? max1(n) : nonneg(k) + 1;
      const fint lda = lead(in, least), ix = inc(in);
      const diagonal d = is(dg, 'U') ? diagonal::unread : diagonal::read;
      const bool upper = is(u, 'U');
      int info =
          first_failed({{!one_of(u, "UL"), 1}, {!one_of(t, "NTC"), 2}, {!one_of(dg, "NU"), 3}, {n < 0, 4}});
      static const char *const names[2][2][3] = {{{"DTRMV", "DTBMV", "DTPMV"}, {"DTRSV", "DTBSV", "DTPSV"}},
                                                 {{"ZTRMV", "ZTBMV", "ZTPMV"}, {"ZTRSV", "ZTBSV", "ZTPSV"}}};
      const int form = which_call - 13;
      shape A = form == 0   ? mat(n, n, lda, w, triangle(upper, d))
                : form == 1 ? mat(nonneg(k) + 1, n, lda, w, triangular_band(upper, n, k, d))
                            : packed(n, upper, w, packed_triangle(d));
      if (info == 0) {
        info = form == 0   ? first_failed({{lda < max1(n), 6}, {ix == 0, 8}})
               : form == 1 ? first_failed({{k < 0, 5}, {lda < k + 1, 7}, {ix == 0, 9}})
                           : first_failed({{ix == 0, 7}});
      }
      check(in, {A, vec(n, ix, w)}, {names[cx][solve][form], info}, n > 0, [=](std::vector<R *> &o, R *) {
        if (form == 0) {
          (cx ? (solve ? L->ztrsv_ : L->ztrmv_) : (solve ? L->dtrsv_ : L->dtrmv_))(&u, &t, &dg, &n, o[0],
                                                                                   &lda, o[1], &ix);
        } else if (form == 1) {
          (cx ? (solve ? L->ztbsv_ : L->ztbmv_) : (solve ? L->dtbsv_ : L->dtbmv_))(&u, &t, &dg, &n, &k, o[0],
                                                                                   &lda, o[1], &ix);
        } else {
          (cx ? (solve ? L->ztpsv_ : L->ztpmv_) : (solve ? L->dtpsv_ : L->dtpmv_))(&u, &t, &dg, &n, o[0],
                                                                                   o[1], &ix);
        }
      });
      break;
    }
    case 16: {
      const fint m = dim(in), n = dim(in), ix = inc(in), iy = inc(in), lda = lead(in, max1(m));
      const bool conj = variant & 1;
      const int info = first_failed({{m < 0, 1}, {n < 0, 2}, {ix == 0, 5}, {iy == 0, 7}, {lda < max1(m), 9}});
      check(in, {unread(vec(m, ix, w), a0), unread(vec(n, iy, w), a0), unread(mat(m, n, lda, w), a0)},
            {cx ? (conj ? "ZGERC" : "ZGERU") : "DGER", info}, false, [=](std::vector<R *> &o, R *) {
              (cx ? (conj ? L->zgerc_ : L->zgeru_) : L->dger_)(&m, &n, alpha, o[0], &ix, o[1], &iy, o[2],
                                                               &lda);
            });
      break;
    }
    case 17:
    case 18: {  // syr / her, syr2 / her2: one and two vectors
      const char u = option(in, "UL");
      const bool two = which_call == 18;
      const fint n = dim(in), ix = inc(in), iy = two ? inc(in) : 1, lda = lead(in, max1(n));
      // zher takes a real alpha.
      const bool none = two ? a0 : alpha[0] == 0;
      const int info =
          two ? first_failed(
                    {{!one_of(u, "UL"), 1}, {n < 0, 2}, {ix == 0, 5}, {iy == 0, 7}, {lda < max1(n), 9}})
              : first_failed({{!one_of(u, "UL"), 1}, {n < 0, 2}, {ix == 0, 5}, {lda < max1(n), 7}});
      const picker A = triangle(is(u, 'U'), cx ? diagonal::real_updated : diagonal::read);
      check(in,
            {unread(vec(n, ix, w), none), unread(vec(two ? n : 0, iy, w), none),
             unread(mat(n, n, lda, w, A), none)},
            {two ? (cx ? "ZHER2" : "DSYR2") : (cx ? "ZHER" : "DSYR"), info}, false,
            [=](std::vector<R *> &o, R *) {
              if (two) return (cx ? L->zher2_ : L->dsyr2_)(&u, &n, alpha, o[0], &ix, o[1], &iy, o[2], &lda);
              (cx ? L->zher_ : L->dsyr_)(&u, &n, alpha, o[0], &ix, o[2], &lda);
            });
      break;
    }
    case 19:
    case 20: {  // spr / hpr, spr2 / hpr2
      const char u = option(in, "UL");
      const bool two = which_call == 20;
      const fint n = dim(in), ix = inc(in), iy = two ? inc(in) : 1;
      const bool none = two ? a0 : alpha[0] == 0;
      const int info = two ? first_failed({{!one_of(u, "UL"), 1}, {n < 0, 2}, {ix == 0, 5}, {iy == 0, 7}})
                           : first_failed({{!one_of(u, "UL"), 1}, {n < 0, 2}, {ix == 0, 5}});
      const picker A = packed_triangle(cx ? diagonal::real_updated : diagonal::read);
      check(in,
            {unread(vec(n, ix, w), none), unread(vec(two ? n : 0, iy, w), none),
             unread(packed(n, is(u, 'U'), w, A), none)},
            {two ? (cx ? "ZHPR2" : "DSPR2") : (cx ? "ZHPR" : "DSPR"), info}, false,
            [=](std::vector<R *> &o, R *) {
              if (two) return (cx ? L->zhpr2_ : L->dspr2_)(&u, &n, alpha, o[0], &ix, o[1], &iy, o[2]);
              (cx ? L->zhpr_ : L->dspr_)(&u, &n, alpha, o[0], &ix, o[2]);
            });
      break;
    }
    // ---- Level 3 ----
    case 21: {  // gemm: Fortran, or CBLAS in either layout (row-major: the column-major problem
                // C^T = op(B)^T op(A)^T, M and N exchanged, A and B exchanged)
      const int iface = variant % 3;
      const char ta = option(in, "NTC"), tb = option(in, "NTC");
      const fint m = dim(in), n = dim(in), k = dim(in);
      const bool na = is(ta, 'N'), nb = is(tb, 'N');
      const idx rowa = na ? m : k, cola = na ? k : m, rowb = nb ? k : n, colb = nb ? n : k;
      const fint lda = lead(in, max1(rowa)), ldb = lead(in, max1(rowb)), ldc = lead(in, max1(m));
      const bool bad_layout = iface > 0 && in.ConsumeIntegralInRange<int>(0, 31) == 0;
      int info = first_failed({{!one_of(ta, "NTC"), 1},
                               {!one_of(tb, "NTC"), 2},
                               {m < 0, 3},
                               {n < 0, 4},
                               {k < 0, 5},
                               {lda < max1(rowa), 8},
                               {ldb < max1(rowb), 10},
                               {ldc < max1(m), 13}});
      expect e{cx ? "ZGEMM" : "DGEMM", info};
      if (iface > 0) {
        // The caller's TransA and TransB come first, whichever operand they become.
        const char first = iface == 2 ? tb : ta, second = iface == 2 ? ta : tb;
        int p = bad_layout               ? 1
                : !one_of(first, "NTC")  ? 2
                : !one_of(second, "NTC") ? 3
                : info == 0              ? 0
                                         : info + 1;
        e = {cx ? "cblas_zgemm" : "cblas_dgemm", p, true, !bad_layout && iface == 2};
      }
      check(in,
            {unread(mat(rowa, cola, lda, w), a0), unread(mat(rowb, colb, ldb, w), a0),
             assigned(mat(m, n, ldc, w), b0)},
            e, m > 0 && n > 0, [=](std::vector<R *> &o, R *) {
              if (iface == 0)
                return (cx ? L->zgemm_ : L->dgemm_)(&ta, &tb, &m, &n, &k, alpha, o[0], &lda, o[1], &ldb, beta,
                                                    o[2], &ldc);
              const CBLAS_LAYOUT layout = bad_layout   ? CBLAS_LAYOUT(0)
                                          : iface == 1 ? CblasColMajor
                                                       : CblasRowMajor;
              const bool row = iface == 2;
              const CBLAS_TRANSPOSE A = trans_enum(row ? tb : ta), B = trans_enum(row ? ta : tb);
              R *pa = row ? o[1] : o[0], *pb = row ? o[0] : o[1];
              const fint M = row ? n : m, N = row ? m : n, la = row ? ldb : lda, lb = row ? lda : ldb;
              if (cx) return L->cblas_zgemm(layout, A, B, M, N, k, alpha, pa, la, pb, lb, beta, o[2], ldc);
              L->cblas_dgemm(layout, A, B, M, N, k, alpha[0], pa, la, pb, lb, beta[0], o[2], ldc);
            });
      break;
    }
    case 22: {  // symm (real or complex symmetric), hemm
      const char s = option(in, "LR"), u = option(in, "UL");
      const bool herm = cx && (variant & 1);
      const fint m = dim(in), n = dim(in);
      const idx na = is(s, 'L') ? m : n;
      const fint lda = lead(in, max1(na)), ldb = lead(in, max1(m)), ldc = lead(in, max1(m));
      const int info = first_failed({{!one_of(s, "LR"), 1},
                                     {!one_of(u, "UL"), 2},
                                     {m < 0, 3},
                                     {n < 0, 4},
                                     {lda < max1(na), 7},
                                     {ldb < max1(m), 9},
                                     {ldc < max1(m), 12}});
      const picker A = triangle(is(u, 'U'), herm ? diagonal::real_read : diagonal::read);
      check(in,
            {unread(mat(na, na, lda, w, A), a0), unread(mat(m, n, ldb, w), a0),
             assigned(mat(m, n, ldc, w), b0)},
            {cx ? (herm ? "ZHEMM" : "ZSYMM") : "DSYMM", info}, m > 0 && n > 0, [=](std::vector<R *> &o, R *) {
              (cx ? (herm ? L->zhemm_ : L->zsymm_) : L->dsymm_)(&s, &u, &m, &n, alpha, o[0], &lda, o[1], &ldb,
                                                                beta, o[2], &ldc);
            });
      break;
    }
    case 23:
    case 24: {  // syrk / herk, syr2k / her2k
      const bool two = which_call == 24;
      const bool herm = cx && (variant & 1);
      const char *const allowed = !cx ? "NTC" : herm ? "NC" : "NT";
      const char u = option(in, "UL"), t = option(in, "NTC");
      const fint n = dim(in), k = dim(in);
      const bool nt = is(t, 'N');
      const idx rowa = nt ? n : k, cola = nt ? k : n;
      const fint lda = lead(in, max1(rowa)), ldb = two ? lead(in, max1(rowa)) : 1, ldc = lead(in, max1(n));
      const int info = two ? first_failed({{!one_of(u, "UL"), 1},
                                           {!one_of(t, allowed), 2},
                                           {n < 0, 3},
                                           {k < 0, 4},
                                           {lda < max1(rowa), 7},
                                           {ldb < max1(rowa), 9},
                                           {ldc < max1(n), 12}})
                           : first_failed({{!one_of(u, "UL"), 1},
                                           {!one_of(t, allowed), 2},
                                           {n < 0, 3},
                                           {k < 0, 4},
                                           {lda < max1(rowa), 7},
                                           {ldc < max1(n), 10}});
      // herk takes a real alpha and beta, her2k a real beta.
      const bool no_alpha = herm && !two ? alpha[0] == 0 : a0;
      const bool beta0 = herm ? beta[0] == 0 : b0;
      const picker C = triangle(is(u, 'U'), herm ? diagonal::real_updated : diagonal::read);
      static const char *const names[2][3] = {{"DSYRK", "ZSYRK", "ZHERK"}, {"DSYR2K", "ZSYR2K", "ZHER2K"}};
      check(in,
            {unread(mat(rowa, cola, lda, w), no_alpha), unread(mat(two ? rowa : 0, cola, ldb, w), no_alpha),
             assigned(mat(n, n, ldc, w, C), beta0)},
            {names[two][cx + herm], info}, n > 0, [=](std::vector<R *> &o, R *) {
              if (two)
                return (cx ? (herm ? L->zher2k_ : L->zsyr2k_) : L->dsyr2k_)(&u, &t, &n, &k, alpha, o[0], &lda,
                                                                            o[1], &ldb, beta, o[2], &ldc);
              (cx ? (herm ? L->zherk_ : L->zsyrk_) : L->dsyrk_)(&u, &t, &n, &k, alpha, o[0], &lda, beta, o[2],
                                                                &ldc);
            });
      break;
    }
    case 25: {  // CBLAS Hermitian and triangular level 2 in both layouts: a row-major matrix is
                // the column-major one of the other triangle (conjugated, which the library must
                // do without copying)
      const int form = variant;  // 0 hemv, 1 her, 2 her2, 3 trmv or trsv
      const bool row = in.ConsumeBool(), solve = in.ConsumeBool();
      const bool bad_layout = in.ConsumeIntegralInRange<int>(0, 31) == 0;
      const char u = option(in, "UL"), t = option(in, "NTC"), dg = option(in, "NU");
      const fint n = dim(in), lda = lead(in, max1(n)), ix = inc(in), iy = inc(in);
      rounded = form == 3 && solve;
      const bool za0 = zero(alpha, 2), zb0 = zero(beta, 2);  // complex whatever `cx` says
      // The caller's triangle: the other one of the column-major matrix in memory.
      const CBLAS_UPLO cu = !one_of(u, "UL") ? CBLAS_UPLO(0) : is(u, 'U') != row ? CblasUpper : CblasLower;
      const CBLAS_TRANSPOSE ct = trans_enum(t);
      const CBLAS_DIAG cdg = !one_of(dg, "NU") ? CBLAS_DIAG(0) : is(dg, 'U') ? CblasUnit : CblasNonUnit;
      const bool upper = is(u, 'U');
      int info;
      shape A = mat(n, n, lda, 2), x = vec(n, ix, 2), y = vec(form == 0 || form == 2 ? n : 0, iy, 2);
      bool works = n > 0;
      const char *name;
      if (form == 3) {
        name = solve ? "cblas_ztrsv" : "cblas_ztrmv";
        info = first_failed({{!one_of(u, "UL"), 2},
                             {!one_of(t, "NTC"), 3},
                             {!one_of(dg, "NU"), 4},
                             {n < 0, 5},
                             {lda < max1(n), 7},
                             {ix == 0, 9}});
        A.which = triangle(upper, is(dg, 'U') ? diagonal::unread : diagonal::read);
      } else if (form == 0) {
        name = "cblas_zhemv";
        info = first_failed(
            {{!one_of(u, "UL"), 2}, {n < 0, 3}, {lda < max1(n), 6}, {ix == 0, 8}, {iy == 0, 11}});
        A = unread(mat(n, n, lda, 2, triangle(upper, diagonal::real_read)), za0);
        x = unread(x, za0);
        y = assigned(y, zb0);
      } else {
        const bool two = form == 2, none = two ? za0 : alpha[0] == 0;
        name = two ? "cblas_zher2" : "cblas_zher";
        // A row-major her2 is the column-major one with x and y exchanged.
        info = two ? first_failed({{!one_of(u, "UL"), 2},
                                   {n < 0, 3},
                                   {(row ? iy : ix) == 0, 6},
                                   {(row ? ix : iy) == 0, 8},
                                   {lda < max1(n), 10}})
                   : first_failed({{!one_of(u, "UL"), 2}, {n < 0, 3}, {ix == 0, 6}, {lda < max1(n), 8}});
        A = unread(mat(n, n, lda, 2, triangle(upper, diagonal::real_updated)), none);
        x = unread(x, none);
        y = unread(y, none);
        works = false;
      }
      if (bad_layout) info = 1;
      const expect e{name, info, true, row && !bad_layout};
      const CBLAS_LAYOUT layout = bad_layout ? CBLAS_LAYOUT(0) : row ? CblasRowMajor : CblasColMajor;
      check(in, {A, x, y}, e, works, [=](std::vector<R *> &o, R *) {
        switch (form) {
          case 0:
            return L->cblas_zhemv(layout, cu, n, alpha, o[0], lda, o[1], ix, beta, o[2], iy);
          case 1:
            return L->cblas_zher(layout, cu, n, alpha[0], o[1], ix, o[0], lda);
          case 2:
            return L->cblas_zher2(layout, cu, n, alpha, o[1], ix, o[2], iy, o[0], lda);
          default:
            return (solve ? L->cblas_ztrsv : L->cblas_ztrmv)(layout, cu, ct, cdg, n, o[0], lda, o[1], ix);
        }
      });
      break;
    }
    default: {  // trmm / trsm
      const bool solve = variant & 1;
      rounded = solve;
      const char s = option(in, "LR"), u = option(in, "UL"), t = option(in, "NTC"), dg = option(in, "NU");
      const fint m = dim(in), n = dim(in);
      const idx na = is(s, 'L') ? m : n;
      const fint lda = lead(in, max1(na)), ldb = lead(in, max1(m));
      const int info = first_failed({{!one_of(s, "LR"), 1},
                                     {!one_of(u, "UL"), 2},
                                     {!one_of(t, "NTC"), 3},
                                     {!one_of(dg, "NU"), 4},
                                     {m < 0, 5},
                                     {n < 0, 6},
                                     {lda < max1(na), 9},
                                     {ldb < max1(m), 11}});
      const picker A = triangle(is(u, 'U'), is(dg, 'U') ? diagonal::unread : diagonal::read);
      static const char *const names[2][2] = {{"DTRMM", "DTRSM"}, {"ZTRMM", "ZTRSM"}};
      // alpha = 0: B := 0 without reading A or B.
      check(in, {unread(mat(na, na, lda, w, A), a0), assigned(mat(m, n, ldb, w), a0)},
            {names[cx][solve], info}, m > 0 && n > 0, [=](std::vector<R *> &o, R *) {
              (cx ? (solve ? L->ztrsm_ : L->ztrmm_) : (solve ? L->dtrsm_ : L->dtrmm_))(
                  &s, &u, &t, &dg, &m, &n, alpha, o[0], &lda, o[1], &ldb);
            });
      break;
    }
  }
  return 0;
}
