// The languages of the syntax colours: a record each, read by the one engine
// of text/SourceLexer.cpp, and the names and extensions that choose them.
// Every extension and name the source kind takes (library/FileKinds.cpp) has
// a language here, and so have the extensions of the older kinds.
#include "text/SourceLexer.h"

#include <string.h>

namespace {

// ---- forms shared by many languages -----------------------------------------
#define C_BLOCK { "/*", "*/", 0 }
#define NESTED_C_BLOCK { "/*", "*/", FORM_NESTS }
// The forms without FORM_MULTILINE suit languages whose plain strings end with their line. The
// _LONG forms below differ from these by that one flag alone.
#define DQ_ESCAPED { "\"", "\"", FORM_ESCAPES }
#define SQ_ESCAPED { "'", "'", FORM_ESCAPES }
// For languages where the single quote encloses one character, not a string. Several of them also
// use a lone quote for something else, such as the lifetime 'a in Rust or the type variable 'a in
// OCaml, hence FORM_SHORT beside the escapes.
#define SQ_CHAR { "'", "'", FORM_ESCAPES | FORM_SHORT }
// For languages whose ordinary strings may run over line ends, among them Rust, Ruby, PHP, Perl,
// the shells and Lisp.
#define DQ_ESCAPED_LONG { "\"", "\"", FORM_ESCAPES | FORM_MULTILINE }
#define SQ_ESCAPED_LONG { "'", "'", FORM_ESCAPES | FORM_MULTILINE }
// The single quote mark is a prefix of this opener, and "" is a whole empty string by itself.
// Every record that has both forms therefore lists the triple one first; keep that order when
// adding a language.
#define TRIPLE_DQ { "\"\"\"", "\"\"\"", FORM_ESCAPES | FORM_MULTILINE }
#define TRIPLE_SQ { "'''", "'''", FORM_ESCAPES | FORM_MULTILINE }
// For languages that write a quote inside a string by doubling it, with no backslash escape: in
// SQL 'it''s' is one string, and in Pascal and Basic a backslash before the closing quote is just
// a character.
#define DQ_DOUBLED { "\"", "\"", FORM_DOUBLED }
#define SQ_DOUBLED { "'", "'", FORM_DOUBLED }

// A macro, not an array, so that the C++ and Objective-C lists can join it to their own words as
// adjacent literals. It must end in a space: without the one after NULL, the next literal would
// make "NULLalignas" or "NULLself" of two words. The same holds at each line break inside a list.
#define C_KEYWORDS                                                                                       \
    "auto break case const continue default do else enum extern for goto if inline register restrict " \
    "return sizeof static struct switch typedef union volatile while _Alignas _Alignof _Atomic _Bool "  \
    "_Generic _Noreturn _Static_assert _Thread_local true false NULL "
// Unlike C_KEYWORDS this one ends without a space, as Objective-C uses it alone. A list that goes
// on after it has to begin with the space itself, as CPP_TYPES does.
#define C_TYPES "char double float int long short signed unsigned void size_t ptrdiff_t wchar_t bool " \
                "int8_t int16_t int32_t int64_t uint8_t uint16_t uint32_t uint64_t intptr_t uintptr_t FILE"

// Serves C as well as C++: the extensions "c" and "h" both lead to the C++ record, so C-only words
// such as restrict and _Generic are in it through C_KEYWORDS.
const char CPP_KEYWORDS[] =
    C_KEYWORDS
    "alignas alignof and and_eq asm bitand bitor catch class compl concept consteval constexpr constinit "
    "const_cast co_await co_return co_yield decltype delete dynamic_cast explicit export friend mutable "
    "namespace new noexcept not not_eq nullptr operator or or_eq private protected public "
    "reinterpret_cast requires static_assert static_cast template this thread_local throw try typeid "
    "typename using virtual xor xor_eq override final";
// The leading space separates FILE, the last word of C_TYPES, from char8_t. Besides the built-in
// types the list has a few names of the standard library and of the Windows headers.
const char CPP_TYPES[] = C_TYPES " char8_t char16_t char32_t std string vector BOOL DWORD WORD BYTE HANDLE "
                                 "HWND HDC UINT LONG WCHAR WPARAM LPARAM LRESULT";
// Objective-C++ files ("mm") take this list too, and it adds only Objective-C words to those of C;
// the C++ words are not in it.
const char OBJC_KEYWORDS[] = C_KEYWORDS "self super nil Nil YES NO id in out inout bycopy byref oneway";
// Words that C# reserves only in some places (get, set, value, record, when) stand in one list
// with the fully reserved ones, since a list has no way to note a context.
const char CS_KEYWORDS[] =
    "abstract as base break case catch checked class const continue default delegate do else enum event "
    "explicit extern finally fixed for foreach goto if implicit in interface internal is lock namespace "
    "new operator out override params private protected public readonly ref return sealed sizeof "
    "stackalloc static struct switch this throw try typeof unchecked unsafe using virtual volatile while "
    "async await var dynamic yield get set init record where when with and or not true false null value";
const char CS_TYPES[] = "bool byte char decimal double float int long object sbyte short string uint ulong "
                        "ushort void nint nuint";
const char JAVA_KEYWORDS[] =
    "abstract assert break case catch class const continue default do else enum extends final finally for "
    "goto if implements import instanceof interface native new package private protected public return "
    "static strictfp super switch synchronized this throw throws transient try volatile while var yield "
    "record sealed permits non-sealed true false null";
// Shared with the Groovy record, so a change here shows in both languages.
const char JAVA_TYPES[] = "boolean byte char double float int long short void String Object";
const char KOTLIN_KEYWORDS[] =
    "as break class continue do else false for fun if in interface is null object package return super "
    "this throw true try typealias typeof val var when while by catch constructor delegate dynamic field "
    "file finally get import init param property receiver set setparam where actual abstract annotation "
    "companion const crossinline data enum expect external final infix inline inner internal lateinit "
    "noinline open operator out override private protected public reified sealed suspend tailrec vararg";
const char SCALA_KEYWORDS[] =
    "abstract case catch class def do else extends false final finally for forSome if implicit import lazy "
    "match new null object override package private protected return sealed super this throw trait try true "
    "type val var while with yield given using enum export then end";
// The last five words, from pipeline to agent, are those of declarative Jenkins pipelines; they
// are here because WHOLE_NAMES sends "jenkinsfile" to Groovy.
const char GROOVY_KEYWORDS[] = "abstract as assert break case catch class const continue def default do else "
                               "enum extends final finally for goto if implements import in instanceof "
                               "interface new package private protected public return static super switch "
                               "this throw throws trait try var while true false null pipeline stage stages "
                               "steps agent";
const char DART_KEYWORDS[] =
    "abstract as assert async await break case catch class const continue covariant default deferred do "
    "dynamic else enum export extends extension external factory final finally for get hide if implements "
    "import in interface is late library mixin new null on operator part required rethrow return set show "
    "static super switch sync this throw true false try typedef var void while with yield";
// true, false, nil and iota are predeclared names in Go, not reserved words, and are listed to be
// coloured like them.
const char GO_KEYWORDS[] = "break case chan const continue default defer else fallthrough for func go goto if "
                           "import interface map package range return select struct switch type var true "
                           "false nil iota";
const char GO_TYPES[] = "bool byte complex64 complex128 error float32 float64 int int8 int16 int32 int64 rune "
                        "string uint uint8 uint16 uint32 uint64 uintptr any";
const char RUST_KEYWORDS[] =
    "as async await break const continue crate dyn else enum extern false fn for if impl in let loop match "
    "mod move mut pub ref return self Self static struct super trait true type union unsafe use where while "
    "yield macro_rules";
// Besides types this has the variants Some, None, Ok and Err, so that they take the colour of
// Option and Result.
const char RUST_TYPES[] = "bool char f32 f64 i8 i16 i32 i64 i128 isize str u8 u16 u32 u64 u128 usize String "
                          "Vec Option Result Box Some None Ok Err";
const char SWIFT_KEYWORDS[] =
    "associatedtype class deinit enum extension fileprivate func import init inout internal let open "
    "operator private protocol public rethrows static struct subscript typealias var break case continue "
    "default defer do else fallthrough for guard if in repeat return switch where while as catch false is "
    "nil super self Self throw throws true try async await actor some any";
const char ZIG_KEYWORDS[] =
    "addrspace align allowzero and anyframe anytype asm async await break callconv catch comptime const "
    "continue defer else enum errdefer error export extern fn for if inline noalias nosuspend noinline "
    "opaque or orelse packed pub resume return linksection struct suspend switch test threadlocal try union "
    "unreachable usingnamespace var volatile while true false null undefined";
const char ZIG_TYPES[] = "i8 u8 i16 u16 i32 u32 i64 u64 i128 u128 isize usize f16 f32 f64 f128 bool void "
                         "noreturn type anyerror comptime_int comptime_float";
const char JS_KEYWORDS[] =
    "break case catch class const continue debugger default delete do else export extends finally for "
    "function if import in instanceof let new return super switch this throw try typeof var void while "
    "with yield async await of static get set true false null undefined NaN Infinity";
// Spells out the JavaScript words again up to undefined and then adds its own, from abstract on.
// Nothing ties the two lists together: a new JavaScript word has to be entered in both.
const char TS_KEYWORDS[] =
    "break case catch class const continue debugger default delete do else export extends finally for "
    "function if import in instanceof let new return super switch this throw try typeof var void while "
    "with yield async await of static get set true false null undefined abstract as declare enum implements "
    "interface keyof namespace private protected public readonly type satisfies infer is";
const char TS_TYPES[] = "any boolean never number object string symbol unknown bigint";
// self is a mere convention in Python, and match and case are keywords only in some places; all
// three are listed as plain words.
const char PYTHON_KEYWORDS[] = "False None True and as assert async await break class continue def del elif "
                               "else except finally for from global if import in is lambda nonlocal not or "
                               "pass raise return try while with yield match case self";
const char PYTHON_TYPES[] = "int float complex str bytes bytearray bool list tuple dict set frozenset object "
                            "type range";
// The last words, from require on, are methods and not syntax; they are listed because they read
// like statements in Ruby code.
const char RUBY_KEYWORDS[] = "BEGIN END alias and begin break case class def defined? do else elsif end "
                             "ensure false for if in module next nil not or redo rescue retry return self "
                             "super then true undef unless until when while yield require attr_reader "
                             "attr_accessor puts";
// The constants appear in small and in capital letters because the PHP record has no
// LEX_CASE_FOLD.
const char PHP_KEYWORDS[] =
    "abstract and array as break callable case catch class clone const continue declare default do echo "
    "else elseif empty enddeclare endfor endforeach endif endswitch endwhile extends final finally fn for "
    "foreach function global goto if implements include include_once instanceof insteadof interface isset "
    "list match namespace new or print private protected public readonly require require_once return static "
    "switch throw trait try unset use var while xor yield true false null TRUE FALSE NULL";
const char PERL_KEYWORDS[] = "my our local sub if elsif else unless while until for foreach do last next redo "
                             "return use no require package and or not eq ne lt gt le ge cmp print undef";
const char LUA_KEYWORDS[] = "and break do else elseif end false for function goto if in local nil not or "
                            "repeat return then true until while";
const char R_KEYWORDS[] = "if else repeat while function for in next break TRUE FALSE NULL Inf NaN NA "
                          "NA_integer_ NA_real_ NA_character_ library return";
const char JULIA_KEYWORDS[] = "baremodule begin break catch const continue do else elseif end export false "
                              "finally for function global if import let local macro module quote return "
                              "struct true try using while mutable abstract primitive type where nothing "
                              "missing";
const char HASKELL_KEYWORDS[] = "case class data default deriving do else foreign if import in infix infixl "
                                "infixr instance let module newtype of then type where forall qualified as "
                                "hiding True False Nothing Just";
const char OCAML_KEYWORDS[] =
    "and as assert begin class constraint do done downto else end exception external false for fun function "
    "functor if in include inherit initializer lazy let match method module mutable new nonrec object of "
    "open or private rec sig struct then to true try type val virtual when while with";
const char FSHARP_KEYWORDS[] =
    "abstract and as assert base begin class default delegate do done downcast downto elif else end "
    "exception extern false finally fixed for fun function global if in inherit inline interface internal "
    "lazy let match member module mutable namespace new not null of open or override private public rec "
    "return select sig static struct then to true try type upcast use val void when while with yield";
const char ELIXIR_KEYWORDS[] = "after and case catch cond def defp defmodule defmacro defstruct defprotocol "
                               "defimpl do else end false fn for if import in nil not or quote raise receive "
                               "require rescue true try unless unquote use when with alias";
const char ERLANG_KEYWORDS[] = "after and andalso band begin bnot bor bsl bsr bxor case catch cond div end fun "
                               "if let not of or orelse receive rem try when xor true false";
// One list for several dialects: Clojure (defn, ns, recur), Common Lisp (defun, defparameter),
// Emacs Lisp (defconst) and Scheme (define-syntax, letrec) all map to the Lisp record. Words with
// a dash inside go with that record's LEX_DASH_WORDS.
const char LISP_KEYWORDS[] =
    "def defn defn- defmacro defun defvar defparameter defconst defstruct defclass defmethod defgeneric "
    "defrecord defprotocol deftype define define-syntax lambda fn let let* letrec loop recur if when unless "
    "cond case do progn begin quote setq setf and or not nil t true false ns require import";
const char CSS_KEYWORDS[] = "important inherit initial unset revert none auto from to and not only";
// In small letters throughout, like the lists of every record flagged LEX_CASE_FOLD, although SQL
// is often written in capitals. A new word in such a list should be in small letters too.
const char SQL_KEYWORDS[] =
    "add all alter and any as asc begin between by case check column commit constraint create cross "
    "database default delete desc distinct drop else end exists foreign from full grant group having if in "
    "index inner insert into is join key left like limit not null offset on or order outer primary "
    "procedure references replace returning right rollback select set table then to transaction trigger "
    "truncate union unique update using values view when where with true false";
const char SQL_TYPES[] = "int integer bigint smallint tinyint decimal numeric real float double char "
                         "varchar nvarchar text date time timestamp boolean blob serial";
// Holds builtins and common commands (echo, cd, test, source) next to the reserved words. The one
// record serves sh, bash, zsh and ksh files alike.
const char SHELL_KEYWORDS[] = "if then else elif fi case esac for select while until do done in function "
                              "time return local export readonly declare unset shift exit break continue "
                              "source alias set echo cd test true false";
const char FISH_KEYWORDS[] = "if else end switch case for in while function return and or not begin set "
                             "status true false echo";
// The constants keep their dollar sign as part of the word, which goes with LEX_DOLLAR_WORDS in
// the record. A word without it, such as "true", would be a different entry.
const char POWERSHELL_KEYWORDS[] = "begin break catch class continue data define do dynamicparam else elseif "
                                   "end exit filter finally for foreach from function if in param process "
                                   "return switch throw trap try until using var while $true $false $null";
// rem is missing on purpose of the table's layout: the record gives it as a line comment opener,
// beside "::". The comparison operators (equ, neq, lss and the rest) are words in this language
// and so belong here.
const char BATCH_KEYWORDS[] = "if else for in do goto call exit set setlocal endlocal echo not exist defined "
                              "errorlevel equ neq lss leq gtr geq shift pause off on";
// "-include", the form that ignores a missing file, is one word with its dash; the record has
// LEX_DASH_WORDS.
const char MAKE_KEYWORDS[] = "ifeq ifneq ifdef ifndef else endif include -include sinclude define endef "
                             "export unexport override vpath";
// Apart from the flow words these are CMake's commands, which the language takes in either case;
// hence the small letters and LEX_CASE_FOLD in the record.
const char CMAKE_KEYWORDS[] =
    "if elseif else endif foreach endforeach while endwhile function endfunction macro endmacro return "
    "set unset option project cmake_minimum_required add_executable add_library add_subdirectory "
    "target_link_libraries target_include_directories target_compile_definitions target_compile_options "
    "include find_package message list string file install add_test add_custom_command add_custom_target "
    "set_target_properties set_tests_properties break continue and or not true false on off";
// Dockerfiles usually have these instructions in capitals ("FROM x AS y"); the list is in small
// letters because the record folds case.
const char DOCKER_KEYWORDS[] = "from as run cmd label maintainer expose env add copy entrypoint volume user "
                               "workdir arg onbuild stopsignal healthcheck shell";
const char DATA_KEYWORDS[] = "true false null";
// Three spellings of each word, as the YAML record does not fold case: "True" and "TRUE" have to
// be entries of their own beside "true". A mixed form such as "tRUE" is not in the list.
const char YAML_KEYWORDS[] = "true false null yes no on off True False Null Yes No On Off TRUE FALSE NULL";
// inf and nan are float values in TOML, listed with the booleans.
const char TOML_KEYWORDS[] = "true false inf nan";
const char ASM_KEYWORDS[] =
    "mov movzx movsx lea push pop call ret jmp je jne jz jnz jg jge jl jle ja jae jb jbe cmp test add sub "
    "inc dec mul imul div idiv and or xor not neg shl shr sal sar rol ror nop int loop rep movs stos "
    "section segment global extern db dw dd dq resb resw resd equ times proc endp macro endm";
// The second list of a record need not hold types: for the assembler it has the registers and the
// operand sizes, which sets them apart from the instructions in ASM_KEYWORDS.
const char ASM_TYPES[] = "eax ebx ecx edx esi edi esp ebp ax bx cx dx si di sp bp al ah bl bh cl ch dl dh "
                         "rax rbx rcx rdx rsi rdi rsp rbp r8 r9 r10 r11 r12 r13 r14 r15 byte word dword qword "
                         "ptr";
const char PASCAL_KEYWORDS[] =
    "and array as asm begin case class const constructor destructor div do downto else end except exports "
    "file finalization finally for function goto if implementation in inherited initialization inline "
    "interface is label library mod nil not object of or out packed procedure program property raise record "
    "repeat resourcestring set shl shr string then threadvar to try type unit until uses var while with xor "
    "true false private protected public published override virtual";
const char PASCAL_TYPES[] = "integer cardinal shortint smallint longint int64 byte word longword char "
                            "boolean real single double extended currency pointer ansistring widestring";
// Covers Visual Basic, VBScript and the older form and class files ("frm", "cls"); attribute and
// begin come from the header part of those files.
const char BASIC_KEYWORDS[] =
    "and as byref byval call case class const dim do each else elseif end enum erase error exit explicit "
    "false for function get global gosub goto if implements in is let like loop me mod new next not nothing "
    "null on option or private property public redim resume return select set static step stop sub then to "
    "true type until wend while with xor attribute begin";
const char BASIC_TYPES[] = "boolean byte currency date decimal double integer long object single string "
                           "variant";
// Both the joined and the separate spellings are covered: endif and enddo are entries, and "end
// if" is made of the entries end and if.
const char FORTRAN_KEYWORDS[] =
    "program end subroutine function module use implicit none call return if then else elseif endif do "
    "enddo while select case default contains interface allocate deallocate intent in out inout parameter "
    "dimension allocatable pointer target save data common goto continue stop print write read format "
    "open close type result recursive pure elemental";
// "double precision" is one type in Fortran but a list is split at spaces, so it stands here as
// two words.
const char FORTRAN_TYPES[] = "integer real double precision complex logical character";
const char VHDL_KEYWORDS[] =
    "abs access after alias all and architecture array assert attribute begin block body buffer bus case "
    "component configuration constant downto else elsif end entity exit file for function generate generic "
    "if in inout is label library loop map mod nand new next nor not null of on open or others out package "
    "port procedure process range record register rem report return select severity signal subtype then to "
    "type units until use variable wait when while with xor";
const char VHDL_TYPES[] = "bit bit_vector boolean integer natural positive std_logic std_logic_vector "
                          "signed unsigned";
// Serves Verilog and SystemVerilog, whose extensions lead to one record. That record has no type
// list, so wire, reg, logic and integer are among the keywords.
const char VERILOG_KEYWORDS[] =
    "always and assign begin case casex casez default defparam else end endcase endfunction endmodule "
    "endtask for forever function if initial inout input integer module negedge output parameter posedge "
    "reg repeat task while wire logic always_ff always_comb always_latch typedef enum struct interface "
    "endinterface package endpackage import class endclass";
// to and max belong to number ranges, as in "extensions 100 to max".
const char PROTO_KEYWORDS[] = "syntax edition package import option message enum service rpc returns stream "
                              "oneof map reserved extensions extend repeated optional required public weak "
                              "to max true false";
const char PROTO_TYPES[] = "double float int32 int64 uint32 uint64 sint32 sint64 fixed32 fixed64 sfixed32 "
                           "sfixed64 bool string bytes";

// Prefixes of strings.
const char C_PREFIXES[] = "L u U u8 R LR uR UR u8R";
// Each mix of capitals is written out, eight for r with b and eight for f with r, because Python
// allows either order and either case of the two letters. A prefix in another case is another
// entry here.
const char PY_PREFIXES[] = "r u b f R U B F rb br Rb rB Br bR BR RB fr rf Fr fR Rf rF FR RF";

// Filled by position, so a value moved one column over can still compile. NULL or {} stands for
// what a language lacks. The first field is the key that LanguageNamed() compares, case included,
// and has to be unique. Where one opener begins another, the longer comes first: "{$" before "{"
// in Pascal, "{-#" before "{-" in Haskell, "<!--" before "<!" in HTML. The first of the two
// characters before the flags is set in just those records that have LEX_HASH_LINE: '#' for C++,
// '-' for Erlang, '%' for YAML.
const SourceLanguage LANGUAGES[] = {
    { "C++", CPP_KEYWORDS, CPP_TYPES, { "//" }, { C_BLOCK, { "[[", "]]", FORM_DIRECTIVE } }, { DQ_ESCAPED, SQ_ESCAPED }, C_PREFIXES, NULL, NULL, '#',
      0, LEX_HASH_LINE | LEX_RAW_CPP | LEX_DIGIT_QUOTES },
    { "Objective-C", OBJC_KEYWORDS, C_TYPES, { "//" }, { C_BLOCK }, { DQ_ESCAPED, SQ_ESCAPED }, C_PREFIXES, "@", "@",
      '#', 0, LEX_HASH_LINE | LEX_CAPITAL_TYPES },
    { "C#", CS_KEYWORDS, CS_TYPES, { "//" }, { C_BLOCK }, { DQ_ESCAPED, SQ_CHAR }, NULL, "@$", NULL, '#', 0,
      LEX_HASH_LINE | LEX_AT_VERBATIM | LEX_QUOTE_RUN | LEX_CAPITAL_TYPES },
    { "Java", JAVA_KEYWORDS, JAVA_TYPES, { "//" }, { C_BLOCK }, { TRIPLE_DQ, DQ_ESCAPED, SQ_CHAR }, NULL, NULL, "@",
      0, 0, LEX_CAPITAL_TYPES },
    { "Kotlin", KOTLIN_KEYWORDS, NULL, { "//" }, { NESTED_C_BLOCK }, { TRIPLE_DQ, DQ_ESCAPED, SQ_CHAR }, NULL, NULL,
      "@", 0, 0, LEX_CAPITAL_TYPES },
    { "Scala", SCALA_KEYWORDS, NULL, { "//" }, { NESTED_C_BLOCK }, { TRIPLE_DQ, DQ_ESCAPED, SQ_CHAR }, "s f raw",
      NULL, "@", 0, 0, LEX_CAPITAL_TYPES },
    { "Groovy", GROOVY_KEYWORDS, JAVA_TYPES, { "//" }, { C_BLOCK }, { TRIPLE_DQ, TRIPLE_SQ, DQ_ESCAPED, SQ_ESCAPED },
      NULL, NULL, "@", 0, 0, LEX_CAPITAL_TYPES },
    { "Dart", DART_KEYWORDS, "int double num bool String List Map Set", { "//" }, { NESTED_C_BLOCK },
      { TRIPLE_DQ, TRIPLE_SQ, DQ_ESCAPED, SQ_ESCAPED }, "r", NULL, "@", 0, 0, LEX_CAPITAL_TYPES },
    { "Go", GO_KEYWORDS, GO_TYPES, { "//" }, { C_BLOCK }, { DQ_ESCAPED, SQ_CHAR, { "`", "`", FORM_MULTILINE } }, NULL,
      NULL, NULL, 0, 0, 0 },
    { "Rust", RUST_KEYWORDS, RUST_TYPES, { "//" },
      { NESTED_C_BLOCK, { "#![", "]", FORM_DIRECTIVE }, { "#[", "]", FORM_DIRECTIVE } }, { DQ_ESCAPED_LONG, SQ_CHAR }, "r b br c cr",
      NULL, NULL, 0, 0, LEX_RAW_HASHES | LEX_CAPITAL_TYPES },
    { "Swift", SWIFT_KEYWORDS, "Int Double Float Bool String Character Void", { "//" }, { NESTED_C_BLOCK },
      { TRIPLE_DQ, DQ_ESCAPED }, NULL, NULL, "@#", 0, 0, LEX_RAW_HASHES | LEX_CAPITAL_TYPES },
    { "Zig", ZIG_KEYWORDS, ZIG_TYPES, { "//" }, {}, { { "\\\\", "", FORM_TO_LINE_END }, DQ_ESCAPED, SQ_CHAR }, NULL,
      NULL, "@", 0, 0, 0 },
    { "JavaScript", JS_KEYWORDS, NULL, { "//" }, { C_BLOCK },
      { DQ_ESCAPED, SQ_ESCAPED, { "`", "`", FORM_ESCAPES | FORM_MULTILINE } }, NULL, NULL, "@", 0, 0,
      LEX_DOLLAR_WORDS },
    { "TypeScript", TS_KEYWORDS, TS_TYPES, { "//" }, { C_BLOCK },
      { DQ_ESCAPED, SQ_ESCAPED, { "`", "`", FORM_ESCAPES | FORM_MULTILINE } }, NULL, NULL, "@", 0, 0,
      LEX_DOLLAR_WORDS | LEX_CAPITAL_TYPES },
    { "Python", PYTHON_KEYWORDS, PYTHON_TYPES, { "#" }, {}, { TRIPLE_DQ, TRIPLE_SQ, DQ_ESCAPED, SQ_ESCAPED },
      PY_PREFIXES, NULL, "@", 0, 0, LEX_CAPITAL_TYPES },
    { "Ruby", RUBY_KEYWORDS, NULL, { "#" }, { { "=begin", "=end", FORM_LINE_START | FORM_MULTILINE } },
      { DQ_ESCAPED_LONG, SQ_ESCAPED_LONG, { "`", "`", FORM_ESCAPES | FORM_MULTILINE } }, NULL, NULL, NULL, 0, 0,
      LEX_CAPITAL_TYPES },
    { "PHP", PHP_KEYWORDS, "int float bool string array object mixed void", { "//", "#" }, { C_BLOCK },
      { DQ_ESCAPED_LONG, SQ_ESCAPED_LONG }, NULL, NULL, NULL, 0, 0, LEX_DOLLAR_WORDS },
    { "Perl", PERL_KEYWORDS, NULL, { "#" }, { { "=pod", "=cut", FORM_LINE_START }, { "=head", "=cut", FORM_LINE_START } },
      { DQ_ESCAPED_LONG, SQ_ESCAPED_LONG }, NULL, NULL, NULL, 0, 0, LEX_DOLLAR_WORDS },
    { "Lua", LUA_KEYWORDS, NULL, { "--" }, {}, { DQ_ESCAPED, SQ_ESCAPED }, NULL, NULL, NULL, 0, 0,
      LEX_LONG_BRACKETS },
    { "R", R_KEYWORDS, NULL, { "#" }, {}, { DQ_ESCAPED_LONG, SQ_ESCAPED_LONG }, NULL, NULL, NULL, 0, 0, 0 },
    { "Julia", JULIA_KEYWORDS, "Int Int64 Float64 String Bool Char Vector Array", { "#" },
      { { "#=", "=#", FORM_NESTS } }, { TRIPLE_DQ, DQ_ESCAPED_LONG, SQ_CHAR }, NULL, NULL, "@", 0, 0,
      LEX_CAPITAL_TYPES },
    { "Haskell", HASKELL_KEYWORDS, NULL, { "--" }, { { "{-#", "#-}", FORM_DIRECTIVE }, { "{-", "-}", FORM_NESTS } },
      { DQ_ESCAPED, SQ_CHAR }, NULL, NULL, NULL, 0, 0, LEX_PRIME_WORDS | LEX_CAPITAL_TYPES },
    { "OCaml", OCAML_KEYWORDS, "int float bool char string unit list array option", {},
      { { "(*", "*)", FORM_NESTS } }, { DQ_ESCAPED_LONG, SQ_CHAR }, NULL, NULL, NULL, 0, 0,
      LEX_PRIME_WORDS | LEX_CAPITAL_TYPES },
    { "F#", FSHARP_KEYWORDS, "int float bool char string unit list array option", { "//" },
      { { "(*", "*)", FORM_NESTS } }, { TRIPLE_DQ, DQ_ESCAPED_LONG, SQ_CHAR }, NULL, "@$", NULL, '#', 0,
      LEX_HASH_LINE | LEX_AT_VERBATIM | LEX_PRIME_WORDS | LEX_CAPITAL_TYPES },
    { "Elixir", ELIXIR_KEYWORDS, NULL, { "#" }, {}, { TRIPLE_DQ, DQ_ESCAPED_LONG, SQ_ESCAPED_LONG }, NULL, NULL, "@",
      0, 0, LEX_CAPITAL_TYPES },
    { "Erlang", ERLANG_KEYWORDS, NULL, { "%" }, {}, { DQ_ESCAPED_LONG }, NULL, NULL, NULL, '-', 0,
      LEX_HASH_LINE },
    { "Lisp", LISP_KEYWORDS, NULL, { ";" }, { { "#|", "|#", FORM_NESTS } }, { DQ_ESCAPED_LONG }, NULL, NULL, NULL, 0,
      0, LEX_DASH_WORDS },
    { "CSS", CSS_KEYWORDS, NULL, { "//" }, { C_BLOCK }, { DQ_ESCAPED, SQ_ESCAPED }, NULL, NULL, "@", 0, 0,
      LEX_DASH_WORDS },
    { "HTML", NULL, NULL, {},
      { { "<!--", "-->", 0 }, { "<?", "?>", FORM_DIRECTIVE }, { "<%", "%>", FORM_DIRECTIVE }, { "<!", ">", FORM_DIRECTIVE } },
      { { "<![CDATA[", "]]>", FORM_MULTILINE } }, NULL, NULL, NULL, 0, 0, LEX_MARKUP },
    { "SQL", SQL_KEYWORDS, SQL_TYPES, { "--" }, { C_BLOCK }, { SQ_DOUBLED, DQ_DOUBLED }, NULL, NULL, NULL, 0, 0,
      LEX_CASE_FOLD },
    { "Shell", SHELL_KEYWORDS, NULL, { "#" }, {}, { DQ_ESCAPED_LONG, { "'", "'", FORM_MULTILINE },
      { "`", "`", FORM_ESCAPES | FORM_MULTILINE } }, NULL, NULL, NULL, 0, 0, LEX_DOLLAR_WORDS | LEX_HASH_WORD_COMMENT },
    { "fish", FISH_KEYWORDS, NULL, { "#" }, {}, { DQ_ESCAPED_LONG, SQ_ESCAPED_LONG }, NULL, NULL, NULL, 0, 0,
      LEX_DOLLAR_WORDS | LEX_HASH_WORD_COMMENT },
    { "PowerShell", POWERSHELL_KEYWORDS, NULL, { "#" }, { { "<#", "#>", 0 } },
      { { "\"", "\"", FORM_ESCAPES | FORM_MULTILINE }, { "'", "'", FORM_DOUBLED | FORM_MULTILINE } }, NULL, NULL,
      NULL, 0, '`', LEX_CASE_FOLD | LEX_DOLLAR_WORDS | LEX_DASH_WORDS },
    { "Batch", BATCH_KEYWORDS, NULL, { "rem", "::" }, {}, { DQ_DOUBLED }, NULL, NULL, NULL, 0, 0, LEX_CASE_FOLD },
    { "Make", MAKE_KEYWORDS, NULL, { "#" }, {}, { DQ_ESCAPED, SQ_ESCAPED }, NULL, NULL, NULL, 0, 0, LEX_DASH_WORDS },
    { "CMake", CMAKE_KEYWORDS, NULL, { "#" }, { { "#[[", "]]", 0 } }, { DQ_ESCAPED_LONG }, NULL, NULL, NULL, 0, 0,
      LEX_CASE_FOLD },
    { "Dockerfile", DOCKER_KEYWORDS, NULL, { "#" }, {}, { DQ_ESCAPED, SQ_ESCAPED }, NULL, NULL, NULL, 0, 0,
      LEX_CASE_FOLD | LEX_HASH_WORD_COMMENT },
    { "JSON", DATA_KEYWORDS, NULL, { "//" }, { C_BLOCK }, { DQ_ESCAPED }, NULL, NULL, NULL, 0, 0, 0 },
    { "YAML", YAML_KEYWORDS, NULL, { "#" }, {}, { DQ_ESCAPED, SQ_DOUBLED }, NULL, NULL, NULL, '%', 0,
      LEX_HASH_LINE | LEX_KEY_COLON | LEX_DASH_WORDS | LEX_HASH_WORD_COMMENT },
    { "TOML", TOML_KEYWORDS, NULL, { "#" }, {},
      { TRIPLE_DQ, { "'''", "'''", FORM_MULTILINE }, DQ_ESCAPED, { "'", "'", 0 } }, NULL, NULL, NULL, 0, 0,
      LEX_SECTION_LINES | LEX_DASH_WORDS },
    { "Markdown", NULL, NULL, {}, { { "<!--", "-->", 0 } }, {}, NULL, NULL, NULL, 0, 0, LEX_MARKDOWN },
    { "Assembler", ASM_KEYWORDS, ASM_TYPES, { ";" }, {}, { DQ_ESCAPED, SQ_ESCAPED }, NULL, NULL, ".", '%', 0,
      LEX_HASH_LINE | LEX_CASE_FOLD },
    { "Pascal", PASCAL_KEYWORDS, PASCAL_TYPES, { "//" },
      { { "{$", "}", FORM_DIRECTIVE }, { "{", "}", FORM_NESTS }, { "(*", "*)", FORM_NESTS } }, { SQ_DOUBLED }, NULL,
      NULL, NULL, 0, 0, LEX_CASE_FOLD },
    { "Basic", BASIC_KEYWORDS, BASIC_TYPES, { "'", "rem" }, {}, { DQ_DOUBLED }, NULL, NULL, NULL, '#', 0,
      LEX_CASE_FOLD | LEX_HASH_LINE },
    { "Fortran", FORTRAN_KEYWORDS, FORTRAN_TYPES, { "!" }, {}, { DQ_DOUBLED, SQ_DOUBLED }, NULL, NULL, NULL, '#', 0,
      LEX_CASE_FOLD | LEX_HASH_LINE },
    { "VHDL", VHDL_KEYWORDS, VHDL_TYPES, { "--" }, { C_BLOCK }, { DQ_DOUBLED, SQ_CHAR }, NULL, NULL, NULL, 0, 0,
      LEX_CASE_FOLD },
    { "Verilog", VERILOG_KEYWORDS, NULL, { "//" }, { C_BLOCK }, { DQ_ESCAPED }, NULL, NULL, "`$", 0, 0, 0 },
    { "Protocol Buffers", PROTO_KEYWORDS, PROTO_TYPES, { "//" }, { C_BLOCK }, { DQ_ESCAPED, SQ_ESCAPED }, NULL, NULL,
      NULL, 0, 0, LEX_CAPITAL_TYPES },
};

// One row of the three tables below. The language is kept as a name, not as a pointer, and is
// resolved by LanguageNamed() at each lookup, so the tables do not depend on the order of
// LANGUAGES.
struct NamedLanguage {
    const char *name;       // an extension (lower case, no dot) or a whole file name
    // Has to match the first field of a LANGUAGES record to the letter ("fish" but "Shell"). A
    // misspelt one compiles, and then gives NULL just as an unknown extension does.
    const char *language;
};

// Searched with a folded name, so an entry with a capital would never be found; "X.R" and "x.r"
// both reach "r". Each extension can have one language only, as the first match ends the search.
// Entries must be shorter than FOLDED_SIZE.
const NamedLanguage EXTENSIONS[] = {
    { "c", "C++" }, { "cc", "C++" }, { "cpp", "C++" }, { "cxx", "C++" }, { "c++", "C++" }, { "h", "C++" },
    { "hh", "C++" }, { "hpp", "C++" }, { "hxx", "C++" }, { "h++", "C++" }, { "inl", "C++" }, { "ipp", "C++" },
    { "tpp", "C++" }, { "m", "Objective-C" }, { "mm", "Objective-C" }, { "cs", "C#" }, { "csx", "C#" },
    { "java", "Java" }, { "jsp", "HTML" }, { "kt", "Kotlin" }, { "kts", "Kotlin" }, { "scala", "Scala" },
    { "sc", "Scala" }, { "groovy", "Groovy" }, { "gradle", "Groovy" }, { "dart", "Dart" }, { "go", "Go" },
    { "rs", "Rust" }, { "swift", "Swift" }, { "zig", "Zig" }, { "py", "Python" }, { "pyw", "Python" },
    { "pyi", "Python" }, { "rb", "Ruby" }, { "rake", "Ruby" }, { "gemspec", "Ruby" }, { "php", "PHP" },
    { "pl", "Perl" }, { "pm", "Perl" }, { "lua", "Lua" }, { "r", "R" }, { "jl", "Julia" }, { "hs", "Haskell" },
    { "lhs", "Haskell" }, { "ml", "OCaml" }, { "mli", "OCaml" }, { "fs", "F#" }, { "fsi", "F#" }, { "fsx", "F#" },
    { "ex", "Elixir" }, { "exs", "Elixir" }, { "erl", "Erlang" }, { "hrl", "Erlang" }, { "clj", "Lisp" },
    { "cljs", "Lisp" }, { "cljc", "Lisp" }, { "edn", "Lisp" }, { "lisp", "Lisp" }, { "lsp", "Lisp" },
    { "cl", "Lisp" }, { "el", "Lisp" }, { "scm", "Lisp" }, { "rkt", "Lisp" }, { "js", "JavaScript" },
    { "mjs", "JavaScript" }, { "cjs", "JavaScript" }, { "jsx", "JavaScript" }, { "ts", "TypeScript" },
    { "tsx", "TypeScript" }, { "mts", "TypeScript" }, { "cts", "TypeScript" }, { "vue", "HTML" },
    { "svelte", "HTML" }, { "css", "CSS" }, { "scss", "CSS" }, { "sass", "CSS" }, { "less", "CSS" },
    { "html", "HTML" }, { "htm", "HTML" }, { "xhtml", "HTML" }, { "xml", "HTML" }, { "xsl", "HTML" },
    { "xslt", "HTML" }, { "xsd", "HTML" }, { "asp", "HTML" }, { "sql", "SQL" }, { "proto", "Protocol Buffers" },
    { "sh", "Shell" }, { "bash", "Shell" }, { "zsh", "Shell" }, { "ksh", "Shell" }, { "fish", "fish" },
    { "ps1", "PowerShell" }, { "psm1", "PowerShell" }, { "psd1", "PowerShell" }, { "bat", "Batch" },
    { "cmd", "Batch" }, { "mk", "Make" }, { "mak", "Make" }, { "cmake", "CMake" }, { "dockerfile", "Dockerfile" },
    { "json", "JSON" }, { "yaml", "YAML" }, { "yml", "YAML" }, { "toml", "TOML" }, { "md", "Markdown" },
    { "asm", "Assembler" }, { "s", "Assembler" }, { "inc", "Assembler" }, { "pas", "Pascal" }, { "pp", "Pascal" },
    { "dpr", "Pascal" }, { "lpr", "Pascal" }, { "bas", "Basic" }, { "vb", "Basic" }, { "vbs", "Basic" },
    { "frm", "Basic" }, { "cls", "Basic" }, { "f", "Fortran" }, { "for", "Fortran" }, { "f77", "Fortran" },
    { "f90", "Fortran" }, { "f95", "Fortran" }, { "f03", "Fortran" }, { "f08", "Fortran" }, { "vhd", "VHDL" },
    { "vhdl", "VHDL" }, { "v", "Verilog" }, { "vh", "Verilog" }, { "sv", "Verilog" }, { "svh", "Verilog" },
};

// Tried before the extensions, which is how "CMakeLists.txt" gets its language although "txt" is
// not among them. "dockerfile" is in both tables: here for the file of that name, there for names
// like "app.dockerfile".
const NamedLanguage WHOLE_NAMES[] = {
    { "makefile", "Make" }, { "gnumakefile", "Make" }, { "cmakelists.txt", "CMake" },
    { "dockerfile", "Dockerfile" }, { "containerfile", "Dockerfile" }, { "rakefile", "Ruby" },
    { "gemfile", "Ruby" }, { "jenkinsfile", "Groovy" },
};

// Interpreters a shebang line names, by the start of their name (python3.12 is python).
const NamedLanguage INTERPRETERS[] = {
    { "python", "Python" }, { "pypy", "Python" }, { "bash", "Shell" }, { "sh", "Shell" }, { "zsh", "Shell" },
    { "ksh", "Shell" }, { "dash", "Shell" }, { "ash", "Shell" }, { "fish", "fish" }, { "perl", "Perl" },
    { "ruby", "Ruby" }, { "node", "JavaScript" }, { "deno", "TypeScript" }, { "php", "PHP" }, { "lua", "Lua" },
    { "Rscript", "R" }, { "julia", "Julia" }, { "elixir", "Elixir" }, { "escript", "Erlang" },
    { "pwsh", "PowerShell" }, { "groovy", "Groovy" }, { "make", "Make" },
};

// Size of the buffers for a folded name or an interpreter's name, terminator included, so at most
// 31 characters fit. It also limits the tables: an entry of 32 characters or more could never
// match. The longest whole name, "cmakelists.txt", has 14.
enum { FOLDED_SIZE = 32 };

// name with ASCII capitals folded, into out; false when it holds anything
// else outside ASCII or is too long for any table name.
bool Folded(const WCHAR *name, int length, char *out)
{
    // Equal is already too long, since the terminator needs a place: 31 characters pass, 32 do
    // not.
    if (length < 0 || length >= FOLDED_SIZE)
        return false;
    // On a false return the buffer may be filled in part and has no terminator, so a caller may
    // read it only after true.
    for (int i = 0; i < length; ++i) {
        // Has to come before the cast to char, which would drop the high byte: U+0163 would become
        // 0x63, the letter c, and a file with that extension would be taken for C.
        if (name[i] >= 0x80 || name[i] == 0)
            return false;
        char c = (char)name[i];
        // Done by hand and not with tolower, so the result does not depend on the locale: 'C'
        // (0x43) plus 0x20 is 'c' (0x63). Digits, dots and signs stay as they are, which "f90",
        // "c++" and "cmakelists.txt" need.
        out[i] = (c >= 'A' && c <= 'Z') ? (char)(c + 0x20) : c;
    }
    out[length] = '\0';
    return true;
}

// Takes the table by reference to keep its length N, so the loop needs no count and no end mark.
// The comparison is exact, so name must have gone through Folded() first. INTERPRETERS is not
// searched this way, as its entries match only the start of a name.
template <size_t N>
const SourceLanguage *Lookup(const NamedLanguage (&table)[N], const char *name)
{
    for (const NamedLanguage &entry : table)
        if (strcmp(entry.name, name) == 0)
            return LanguageNamed(entry.language);
    return NULL;
}

// Returns a place inside path, not a copy, so the result lives as long as path does. Both kinds of
// slash count: "src\a/b.c" gives "b.c". A path without any is returned whole, and one that ends in
// a slash gives the empty string.
const WCHAR *BaseName(const WCHAR *path)
{
    const WCHAR *base = path;
    // Runs to the end without stopping at a match, so the last separator wins.
    for (const WCHAR *p = path; *p; ++p)
        if (*p == L'\\' || *p == L'/')
            base = p + 1;
    return base;
}

// Expects the result of BaseName(): with a whole path, the dot of a folder as in "v1.2\readme"
// would be taken for the start of an extension. The last dot counts, so "a.tar.gz" gives ".gz",
// and a leading dot counts as well, so ".profile" has the extension "profile". NULL when there is
// no dot.
const WCHAR *ExtensionDot(const WCHAR *base)
{
    const WCHAR *dot = NULL;
    for (const WCHAR *p = base; *p; ++p)
        if (*p == L'.')
            dot = p;
    return dot;
}

} // namespace

// The result points into the constant table: it is valid for the whole run, is not to be freed,
// and can be compared by address. NULL for a name that no record has.
const SourceLanguage *LanguageNamed(const char *name)
{
    // The reference matters: a loop variable by value would be a copy, and its address would be
    // dead after the return.
    for (const SourceLanguage &language : LANGUAGES)
        if (strcmp(language.name, name) == 0)
            return &language;
    return NULL;
}

// Goes by the name alone and opens no file. Two tries: the whole base name, then what follows its
// last dot. "src\Makefile" is found by the first, "src\main.CPP" by the second, and "notes.txt" by
// neither, which gives NULL.
const SourceLanguage *LanguageOfName(const WCHAR *path)
{
    const WCHAR *base = BaseName(path);
    char folded[FOLDED_SIZE];
    // A failed fold is no reason to give up here: a base name in Japanese letters or of 32
    // characters and more is in no table, but its extension may still be plain, as in a long name
    // that ends in ".py".
    if (Folded(base, (int)wcslen(base), folded)) {
        // The whole name goes first because it says more than the extension does.
        const SourceLanguage *whole = Lookup(WHOLE_NAMES, folded);
        if (whole)
            return whole;
    }
    const WCHAR *dot = ExtensionDot(base);
    // The test of dot has to stand first, as dot + 1 is no valid pointer without one. The fold
    // writes over the same buffer, whose first content is no longer needed. A name that ends in a
    // dot folds to the empty string and then matches no entry.
    if (!dot || !Folded(dot + 1, (int)wcslen(dot + 1), folded))
        return NULL;
    return Lookup(EXTENSIONS, folded);
}

// Tells the caller whether the first line is worth reading for LanguageOfShebang(). "configure"
// gives 1. "Makefile" gives 0 because its name is enough, and "notes.txt" gives 0 because it has
// an extension, even one that no table knows.
int NameWantsShebang(const WCHAR *path)
{
    const WCHAR *base = BaseName(path);
    // The cheap test for a dot comes first and spares most names the search of the tables.
    return !ExtensionDot(base) && !LanguageOfName(path);
}

// The line is given by its length in units and needs no terminator. Example: "#!/usr/bin/env -S
// python3 -u" goes through "env" and "-S", which are passed over, and stops at "python3", which
// gives Python. NULL when the line is no shebang or names an interpreter not in the table.
const SourceLanguage *LanguageOfShebang(const WCHAR *line, int units)
{
    // The length is tested first, so an empty line or one of a single character is not read past
    // its end.
    if (units < 2 || line[0] != L'#' || line[1] != L'!')
        return NULL;
    // The interpreter: the last part of the program's path, or env's first
    // argument that is no option.
    int i = 2;
    // At most four words are looked at: the program, and after env up to two options before the
    // interpreter. Each continue below counts as a word used.
    for (int word = 0; word < 4 && i < units; ++word) {
        // Blanks are skipped before the first word too, so "#! /bin/sh" works like "#!/bin/sh".
        while (i < units && (line[i] == L' ' || line[i] == L'\t'))
            ++i;
        int start = i;
        while (i < units && line[i] != L' ' && line[i] != L'\t')
            ++i;
        // Cuts the folders off the word: of "/usr/local/bin/python3.12" the part "python3.12" is
        // left. Only "/" separates here, as these are Unix paths even in a file read on Windows.
        int nameStart = start;
        for (int k = start; k < i; ++k)
            if (line[k] == L'/')
                nameStart = k + 1;
        char name[FOLDED_SIZE];
        int length = i - nameStart;
        // The length has to be tested before the character: after trailing blanks nameStart equals
        // units, and line[nameStart] would lie past the end. Empty words, options and names too
        // long for the buffer are passed over, and the next word gets its turn.
        if (length <= 0 || line[nameStart] == L'-' || length >= FOLDED_SIZE)
            continue;
        int k = 0;
        // k is declared outside the loop because it marks where the terminator goes. It is at most
        // length, which the test above keeps below FOLDED_SIZE. Case is kept, unlike in Folded(),
        // and so the table has "Rscript" with its capital.
        for (; k < length && line[nameStart + k] < 0x80; ++k)
            name[k] = (char)line[nameStart + k];
        name[k] = '\0';
        // env only starts the program named after it, so the search goes on with the next word.
        if (strcmp(name, "env") == 0)
            continue;
        for (const NamedLanguage &entry : INTERPRETERS) {
            size_t n = strlen(entry.name);
            // The start alone is not enough: after it must come the end, a digit or a dot.
            // "python3.12" matches "python" (n is 6, name[6] is '3') and "php8" matches "php", but
            // "shfmt" does not match "sh", as an 'f' follows. name[n] is within the name or its
            // terminator, since the first n characters were found equal.
            if (strncmp(name, entry.name, n) == 0 && (name[n] == '\0' || (name[n] >= '0' && name[n] <= '9') || name[n] == '.'))
                return LanguageNamed(entry.language);
        }
        // The first word that is neither env nor passed over decides, known or not. Going on would
        // take an argument for the interpreter: "#!/usr/bin/awk sh" must not become Shell.
        return NULL;
    }
    // Reached when the words run out without a name to judge, as with "#!" alone or
    // "#!/usr/bin/env" with nothing after it.
    return NULL;
}
