// The curated lists behind the word filters. The dictionaries are spelling lists, not
// a family game's vocabulary: they hold vulgar words and slurs, abbreviations written
// without their points, Roman numerals, and many rare words that are fine to accept
// as a bonus but would stump a child in the grid.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "word_lists.hpp"

namespace wordwheel_levels {
namespace {

// Each is blocked with its common endings too (see is_blocked).
constexpr std::string_view BLOCKED_STEMS = R"(
anal anus arse ass asshole bastard bimbo bitch bitchy bollock boner boob booby bugger
buttock chink clit cock coon crap crappy cretin cum cunt dago damn dick dildo dyke
erotic erotica fag faggot fagot fart fetish fuck gay gook goy gringo gyp gypsy harlot
homo honky hooker horny hump hussy hymen imbecil incest jap jew jism jizz kike kink
kinky lech lecher lesbo masochi midget milf molest molester moron nazi negro nigg nigga
niggaz nigger nude nudism nudist nudity orgasm orgy paki pecker penis perv pervert
phalli phallic phallus pimp piss poof poon porn porno prick pube pubic pussy queer rape
rapist redneck retard sadism sadist scrotum scumbag semen sex sexy shag shat shit shite
shitty skank slut slutty smut sodomy spastic spaz sperm spic spick spunk strumpet tit
titty tosser tranny trollop turd twat vagina vulva wank wanker wetback whore wog wop yid
)";

constexpr std::string_view BLOCKED_ENDINGS[] = {"",    "s",    "es",  "d",   "ed", "r",
                                                "rs",  "er",   "ers", "ing", "y",  "ies",
                                                "ier", "iest", "ish", "ly"};
// Endings that drop a stem's final "e", as "rape" gives "raping".
constexpr std::string_view E_DROP_ENDINGS[] = {"ing", "ed", "er", "ers", "ist", "ists", "y"};

// Lower-case abbreviations and other entries that are no word to spell.
constexpr std::string_view NOT_WORDS = R"(
abbr abbrev abl abr acc acct acpt actg adj adjt adv advt agcy agr aka alg alk alt amer
amt anat approx archt asap assn assoc asst astr atm att attn aud aug auth avdp ave avg
avn awol bact bibl biog biol bkcy btry cal canc capt caus cen cert chem chge cii cir cit
civ cix col com comdg comm comp conc conf cong conj conn constr cont contd contr cor
corp corr cru cyl dding dec decd decl def deg dep dept der desc diag diam dict dipl dir
dist distr dix dlvy dol dom doz dpi dup eccl ecol econ eds educ elem elev emf enc encl
ency eng engr enl esp est etc exc exch excl exp exr ext fac fam fath fec fol freq fut
fwy geod geog geol geom ger gillion gov govt gro hdqrs hepper hgwy hosp hwy hyp ign
illus imit impf impv inc incl incr ind inf info init ins insp inst instr int intl intr
inv invt isl ital jun lav lii liq liv lix loq ltd lur mdse meas mech mem mfg mfr mgmt
mgr mic mics misc mkay mktg mon mtge natl naut nav neg neut nom obdt obj obs oct ohs oms
opp ops orch ord ordn org orig payt pct phr piing pkg pkwy plur pol pos pref prem pres
priv prob proc prog pron prov publ qto qty recd refl reg rehi rel reorg rept req resp
retd rit riv rte sci sec secy sem seq seqq ser sgd sim sims soc spp stdio stge subj supp
suppl supt surg surv sym syn synd syst tel transf transl transp ttys typ typw uhf ult
univ usu uts val vel voc vulg whsle wkly xref yrs zool
)";

// Rare, archaic, dialect, foreign or jargon words, and words that read badly in a
// family game; a player who finds one still scores it as a bonus word.
constexpr std::string_view GRID_AVOIDED = R"(
aah abeam abler abuser aced acidly acing aconite adjure adman ado adz adze aeon aery
agar ageism agilely agog ague aha ahem ain alb albs albumen alder alga aline alining
alit allover aloes altho alts ameba amir amoebae amok anemia ani ankh anon ante anted
anteing antic antiwar aped aphelia aping apprize apse apter arced ares arty ashed ashing
asp aster asthma attune atty aught augur auk auks aurae aureole availed aver avg awing
awl awls axon ayes baa babel bade bah baled balmier balms bane bani barf basal baser
basing bate bated batten baud beaning beck begat behest berg berm bevy bewail bided bier
biped blat blent bling blivet blooded boded boding boga bogey bola bole bolero boll bong
booed boon boor bop bops borer boron bot botnet bowler bratty brimful brusk buckler
bucksaw bullish bung bur burg burr burs buts cabby cabling cached cads cairn calk calved
calyx carbine caret carpel catgut caudal cay cedes celesta chary chi choler cis cleaved
clod cloture cloy cloys cluing coif coifed colossi cols coos cootie cos cote crackly
crag crape craw cray credo creel croon croupy cubist cud cuds cued cuing curler curs
curse cusp cwt cyanide dabbler dado dais danker dankest dapple daub davit dds deb debs
deeps deers deform deice dell demagog demur denture depose deprave descry dewiest diff
diffs dike dikes dilly dinker dins dint direr dirge dirk dirks dis diss docent dodo doer
doers doff doffing dole doled doles doling dos dost dote dotes doth dowsing dram dray
dredge drily droned dropsy drub drys dub dubiety dubs ducal ducat dud duff duh dun dunno
duns duos dupe durably duskier eatable ecru edema edger eek eery egis eider eke eked
ekes eking elfish elide ell ells emend emir emirs emo emos emoting empanel ems endue
enema enrol ens enure enured eon eons epaulet ere erg ergo ergs erratum erred ersatz
erst espy ester eta etas etc eves ewer execs eying fain fainer fairer fathead faun fecal
feedbag felony fem fer fest fester fetal feting fetter fey fiats fibroid fibulae fie
fife finagle fink fiord flab flay floe flub flue flues foci fogey fogy forbore fores
frag frat frier fritter ftp fuddle fum furl fwd gad gads gage gal gam gamer gamest gamey
gamin gannet gawk gazer gee geed geld gelid gelt gen genii gent gibe gimlet gird girt
girts glop gluey gnarl gnawn goad goaded golfed gonk gonzo goodby gorp goth gov graven
gravest grep grog grok grue grues guff gulley gybed gyp haft hah hake hale haler haling
halon hank hankie haring hart hath haw hawed hawked haws hearse heeds heh heifer hereof
hes hest hew hewer hews hick hie hied hieing hies hims hing hings hmm hoagy hoaxing hob
hobs hoc hocks hod hods hoed hogan holp homier hoofed hooter horsier hos hove hows hrs
hued huh humeri humidor hurdler hurler hwy hying hypo iamb ibid ides idler idlest
idolize ids idyl ifs iii ikon ilk ilks imbuing impel impute inaner inced incs ingot
inking intel inter inure iodize irk irks ism isms its jailor jib jibs jigsawn keeling
keg keratin keto khan kidder kilter kin kisser kith krone lactic lade lads lam lama
lamas lamer lames lams lanker lase lat lath lats lbs lea leach leas lees leftist leggy
legman lei leis lemma lemmas leper lept lesbian lib libel libido lief liege lien liens
lifer liker liming limn limpet limy lire lite loader lob lobed loci lode lodes loge
logoff lop loped lopes loping lopped lops lorn lowing lowish lox luau lube lucre lvi lxi
madras mads maggot mailed mange mansard manumit maria mars mart marts masc mastoid mated
matt matts matzo maxed maxing mead med meg meh meld mes meta mete mews mho mica mien mil
miler millage mils minim minima minx misdo mistily modish mods molder moots mordant mos
mosey mot mote mots mpg mph mu mullah mung mungs muscat mushing myna mynah nabs nacre
nah nape nary nave nay nays neath nebular nee nib nigh nimbi nipper nippier nipping nit
nite niter nites nits nitwit nix nixes noel noes noggin nosed nous nowise nth nub nubile
nubs nuke nuncio nus oaf oafish oafs oared oaten obese obi obit octopi odder odium offal
oft ogle ogled ohm ohms oho oleo onus ooh ope oped orc ort orts osmotic otiose overtax
ovule padre pah palmier palmist pap paps pars pas pate patted pct peahen peal pease
pedant pend pended penlite peon peps percale perfidy petard phage phasing phi phial pica
picker pings pis pithily piton pkg placer planing playact pled plied plushy poi pokey
poking pols pone pooh poser posit poss potshot potting potty prate prefect prevue prig
privy profs profuse prosy psi pud pullet pupa pupal purged purl pus pwn pyre ques quine
racily rafted raga raglan ragweed rah raiment rared rattan rattler rawer razed reals
recta rectal redcap redrawn redrew reefer reis rend rends reread respell revving rhea
rho rhodium rhos ribald rick ridding rifer riffed rill rime rimes riper ripper riven
roan robing roebuck roman rood roomed roomer rosin rote rove roves rowel rower rpm rps
rube rue rued rues ruff ruing runnel runt rusk rut ruts sabre sac sacs sago sahib sampan
saree sated sateen sating sauced scad scalper scat scrod scurf sepal sera sere servo
sexism sexist shad shah shalt shammy sherd shill shim shlocky shod sibyl sic sics sieved
silvan sine sis sises skyjack slake slammer slat sleekly slily sloven slue slued smacker
smarmy smelt smit smoggy smote smudged smudgy snit snoot soc softie sojourn soled soli
solider sols som sophist sops sorer sorta sos sot sots sparer spay spryer spuming stat
stater stead stiller stratum strep strew stript strop sty stye styli suckle suet sumac
sup sups swain sylph tabling tabu tabued tad tads tam tamp tams tankful tare tared
tarred tarried taser tat tats tau tbs teabag teared tempi temping tenon tensile thee
thees tho thou throe throve thy tibia tic tics tiffs tike tillage ting tings tipis tiros
titmice tix toady tog togs toke tonne toots tor tors torsi torsion torte torts tost
tourney toyed trammel trawl treacle treed trice triply triter tromp tron troy troys
trued trues tsk tsp tubed tumid tun tuns turbot tureen tut tuts twa twain tyro tyros ugh
ulnae ult umbel ump umping umps unisex unmanly unpick updater upping urea uric urine ute
uteri utes vac valise vape vaping var vat veep veld venial ventral vestry vii viler vol
vole vols wabbit wacks wad wadding wader wadi wads waging waked wale wan wane warder
waster weal wed weer wees weest wen wend wends wens wert whimsey wifely wilful wist
withal woodsy worded wot wow wowed wowing wrier xii xis xiv xix xvi xxi xxv xxx yack
yacks yaw yawl yaws ye yea yeas yep yeps yest yew yews yips yock yocks yogin yon yous
yrs yuk yuks yule yup yups zed zing zit zits
)";

// Unpleasant or grown-up words, kept out of the grid with their endings.
constexpr std::string_view GRID_AVOIDED_STEMS = R"(
ale bawd bawdy beer belch bet bloody bog bomb booze boozer bosom bra breast bum burp
butt cocaine coffin coke commie corpse cracker creep cripple crotch crud dang darn dead
death demon devil die dope dork drug drunk dumb dweeb evil fag fat fatty freak geek geez
gin git god golly gore gory gosh grave gun gunman harem hate heck hell heroin hunk idiot
idol imam jeez jerk junkie junky kill killer lager lewd loo loser lover lust lusty
mistres murder narc nark nerd nipple opium pagan panty pee poker poo poop pope prat puke
rabbi reek rum screw sin slain slay snot sod stab stag stink stoner suck sucker suicide
thong tipsy twit ugly vamp vodka vomit war weirdo whisky wine wino wuss
)";

bool in_list(std::string_view word, const std::string_view* begin, const std::string_view* end) {
    return std::find(begin, end, word) != end;
}

// The words of a whitespace-separated list.
std::unordered_set<std::string_view> word_set(std::string_view text) {
    std::unordered_set<std::string_view> words;
    size_t at = 0;
    while (at < text.size()) {
        const size_t start = text.find_first_not_of(" \n", at);
        if (start == std::string_view::npos) break;
        const size_t end = std::min(text.find_first_of(" \n", start), text.size());
        words.insert(text.substr(start, end - start));
        at = end;
    }
    return words;
}

const std::unordered_set<std::string_view>& set_of(std::string_view text) {
    static std::unordered_map<const char*, std::unordered_set<std::string_view>> sets;
    auto it = sets.find(text.data());
    if (it == sets.end()) it = sets.emplace(text.data(), word_set(text)).first;
    return it->second;
}

// Canonical Roman numerals (such as "xiv" or "civ"); "mix" is also a word and stays.
bool is_roman_numeral(std::string_view w) {
    if (w == "mix") return false;
    static constexpr std::array<std::pair<std::string_view, int>, 13> PARTS = {{
        {"m", 1000},
        {"cm", 900},
        {"d", 500},
        {"cd", 400},
        {"c", 100},
        {"xc", 90},
        {"l", 50},
        {"xl", 40},
        {"x", 10},
        {"ix", 9},
        {"v", 5},
        {"iv", 4},
        {"i", 1},
    }};
    if (w.find_first_not_of("mdclxvi") != std::string_view::npos) return false;
    // Read it as a numeral, write the value back out, and compare.
    int v = 0;
    for (size_t i = 0; i < w.size(); ++i) {
        auto val = [](char c) {
            switch (c) {
                case 'm':
                    return 1000;
                case 'd':
                    return 500;
                case 'c':
                    return 100;
                case 'l':
                    return 50;
                case 'x':
                    return 10;
                case 'v':
                    return 5;
                default:
                    return 1;
            }
        };
        const int here = val(w[i]);
        const int next = i + 1 < w.size() ? val(w[i + 1]) : 0;
        v += here < next ? -here : here;
    }
    std::string canonical;
    int rest = v;
    for (const auto& [text, amount] : PARTS) {
        while (rest >= amount) {
            canonical += text;
            rest -= amount;
        }
    }
    return canonical == w;
}

bool has_vowel(std::string_view w) {
    return w.find_first_of("aeiouy") != std::string_view::npos;
}

bool matches_stem(std::string_view word, std::string_view stems) {
    const auto& set = set_of(stems);
    for (size_t n = 2; n <= word.size(); ++n) {
        const std::string_view stem = word.substr(0, n);
        if (in_list(word.substr(n), std::begin(E_DROP_ENDINGS), std::end(E_DROP_ENDINGS)) &&
            set.contains(std::string(stem) + "e")) {
            return true;
        }
        if (!set.contains(stem)) continue;
        const std::string_view ending = word.substr(n);
        if (in_list(ending, std::begin(BLOCKED_ENDINGS), std::end(BLOCKED_ENDINGS))) return true;
        // A doubled last letter before the ending, as in "fagged".
        if (!ending.empty() && ending.front() == stem.back() &&
            in_list(ending.substr(1), std::begin(BLOCKED_ENDINGS), std::end(BLOCKED_ENDINGS))) {
            return true;
        }
    }
    return false;
}

// Comparatives and superlatives ("homier", "idlest") make dull grid words; these are
// the ordinary words that only look like one.
constexpr std::string_view NOT_COMPARATIVE = R"(
arrest bequest cashier chest conquest contest courier crest digest earnest forest frontier
glacier guest harvest honest infest ingest invest jest lest modest molest nest pest premier
protest quest request rest soldier suggest test unrest vest west wrest zest behest
)";

bool looks_comparative(std::string_view w) {
    if (w.size() < 6) return false;
    if (!w.ends_with("est") && !w.ends_with("ier")) return false;
    return !set_of(NOT_COMPARATIVE).contains(w);
}

}  // namespace

bool is_blocked(std::string_view word) {
    return matches_stem(word, BLOCKED_STEMS);
}

bool is_not_a_word(std::string_view word) {
    return !has_vowel(word) || is_roman_numeral(word) || set_of(NOT_WORDS).contains(word);
}

bool is_grid_avoided(std::string_view word) {
    return set_of(GRID_AVOIDED).contains(word) || matches_stem(word, GRID_AVOIDED_STEMS) ||
           looks_comparative(word);
}

}  // namespace wordwheel_levels
