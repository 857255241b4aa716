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
anal anus arse ass asshole ballsy bastard bimbo bitch bitchy boink bollock bondage boner
boob booby brothel bugger buttock chink clit cock cockier cockiest cockily cocky coital
coitus condom coon crap crappy cretin cum cunt dago damn dick dickey dickie diddle dildo
douche dyke erotic erotica fag faggot fagot fannies fanny fart fetish frig fuck gay
genital genitalia genitals gipsies gipsy goddam goddamn goddamned gook goy gringo gyp
gypsy harlot homo honky hooker horny hump hun hussy hymen imbecil incest jap jew jism
jizz kike kink kinky labia labial labium lech lecher lesbo masochi midget milf molest
molester moron nazi negro nigg nigga niggard niggardly niggaz nigger niggle niggling
nigher nighest nude nudism nudist nudity orgasm orgy paki pecker penes penis perv
pervert phalli phallic phallus pimp piss poof poon porn porno prick pube pubic pussy
queer rape rapine rapist rectal rectum redneck redskin retard rimjob rimming sadism
sadist scag schmuck scrota scrotum scumbag semen sex sexpot sext sexting sexual sexually
sexy shag shat shit shite shitty shmuck skank slut slutty smut sodomy spastic spaz sperm
spic spick spunk squaw strumpet tit titty toke tosser tranny trollop turd twat twerk
twink urethra urethral vagina vaginae vaginal voyeur voyeurism vulva wank wanker welsh
welsher wetback whore wog wop yid yoni
bender berk dong gimp gip glans meth nance ponce randy wiener willy
)";

// Blocked as they stand: with the endings they would block ordinary words ("hoses").
constexpr std::string_view BLOCKED_WORDS = R"(
hos
)";

// Endings that matches_stem lets follow a stem, for the blocked stems and the grid-avoided stems
// alike, so an entry added here widens both filters. The empty entry makes the bare stem match
// itself. The short "d", "r" and "rs" serve stems that already end in "e", as "hate" gives
// "hated", while "ier" and "iest" go straight onto the stem, as "bawd" gives "bawdier". An ending
// must match whole: "ings" is not here, so "kill" does not cover "killings".
constexpr std::string_view BLOCKED_ENDINGS[] = {"",    "s",    "es",  "d",   "ed", "r",
                                                "rs",  "er",   "ers", "ing", "y",  "ies",
                                                "ier", "iest", "ish", "ly"};
// Endings that drop a stem's final "e", as "rape" gives "raping".
constexpr std::string_view E_DROP_ENDINGS[] = {"ing", "ed", "er", "ers", "ist", "ists", "y"};

// Lower-case abbreviations and other entries that are no word to spell.
constexpr std::string_view NOT_WORDS = R"(
abbr abbrev abl abr acc acct acpt actg adj adjt adv advt agcy agr aka alg alk alt amer
amt anat anons approx archt arcking asap assn assoc asst astr atm att attn aud aug auth
avdp ave avg avn awol bact bibl biog biol bkcy blammo bogon boxen btry cal canc cannot
capt caus cen cert chapt chem chge cii cir cit civ cix col com comdg comm comp conc conf
cong conj conn constr cont contd contr cor corp corr coth crayola cred cru cruft crufty
cyl dded dding dec decd decl deco def deg dep dept der deriv derv desc diag diam dict
dipl dir dist distr dix dlvy dol dom doz dpi dup eccl ecol econ eds educ elem elev emf
enc encl ency eng engr enl ersh ert esp est etc exc exch excl exp exr ext fac fam fath
fec flamage fol freq ftping fut fwy geod geog geol geom ger gillion gonks gonna gov govt
greps gribble gro hdqrs hepper hgwy hosp hotlink hwy hyp ign illus imit impf impv inc
incl incr ind inf info init ins insp inst instr int interj intl intr inv invt ioctl isl
ital jun lav lii liq liv lix lolcat loq ltd lur mac mag mdse meas mech mem mfg mfr mgmt
mgr mic mics misc mkay mktg mon mtge multi nagware nanobot natl nauseam naut nav neg
neglig netbook neut nom noway obdt obj obs oct ohs oms opp ops orch ord ordn org orig
payt payware pct pec ped phish phisher phon phot phr pic pics piing pkg pkwy plur pol
pos pred pref prem pres pret priv prob proc prog pron prov psia publ qto qty rec recd
rect refl reg rehi rel rems reorg reorgs rept req res resp retd rets rheo rhet rit riv
rotl rte sades sci scrog sec sech secy sem seq seqq ser sgd shes sig sim sims sinh situ
soc spp sri stdio ster stge stor subj supp suppl supt surg surv sym syn synd syst tach
tanh ted teds tel ter terr thous tieing trad trans transf transl transp treas trons
trueing ttys typ typw uhf ult uni unis univ unsay usu uts vac val vas veg vel visaing
vising voc vulg wacker warez whats whens whsle wizes wizzes wkly xis xor xref xterm yrs
zool zorch
)";

// Rare, archaic, dialect, foreign or jargon words, and words that read badly in a
// family game; a player who finds one still scores it as a bonus word.
constexpr std::string_view GRID_AVOIDED = R"(
aah abase abasing abates abating abbot abeam abets abetter abettor abler abloom abrade
absinth abuser abusing abusive acanthi accost accurst accuser aced acetic achoo acidly
acing acolyte aconite acrider acuter addle adenoid adeptly adhered adieu adieux adipose
adjure adman admen ado adrenal adulate adware adz adze aegis aeon aeons aerate aerie
aery afield afoul agar ageism agilely agings agism agleam agog ague aha ahem ailed
aileron ain airhead alb albs albumen albumin alcohol alder alders alertly alga alimony
aline alines alining alit allover allying aloes altho alts alumnae amatory ambling ameba
amebic ameer amir amirs ammeter amnesia amoebae amok amoral ampler ampoule ampul ampule
amputee amuck anaemic andiron anemia anemic ani animist animus anion anions ankh ankhs
annular anodyne anon ante anted anteing antes anther antic antis antiwar aortae aped
apexes aphasic aphelia apiary apices aping aplenty appal apprise apprize apse apses
apter arbiter arced ares argosy argot argyle aridity armhole armlet armorer armpit
armsful arousal arouse arsenic artiste artsy arty aseptic ashed ashing ashram ashtray
askance aslant asocial asp assay assuage aster asthma astir astuter asunder asylum
atheism atheist atonal atoning atrophy attar attune atty aught augur auk auks aurae
aurally aureole auspice autism autopsy availed avarice avast aver avers avg avowing
awing awl awls axial axon axons ayes baa baaed baas babbler babel bacilli badder bade
bah baize balder baled baling balk balky balls balmier balms bane baneful banes bani
banshee barbing barf barfed barfing barging barmaid barman barney baronet barrio barroom
basal basely basemen baser bashing basing bassi basso bast baste bate bated bates bating
batsman batsmen batten batty baud bauds bawdily bawl bawling bayonet beading beaning
bearish beastly beatnik becalm beck bedder bedevil bedlam bedpan bedroll bedsore beefing
befall befell befoul begat begging begone begot behest belabor belay belied belling
belting belying bemuse bents berate bereft berg berm berms beryl besiege besom besot
bespeak bestial besting bestir bestrid betake betaken betcha betide betoken betroth
bettor betwixt bevy bewail biasing bibs bided bides bidet bidets bier bight bigot bilk
bilks billet bindery binged binned biped bipedal bipolar biretta birther bismuth bittern
bivalve bladder blah blamer blanker blankly blarney blat blats bleaker bleakly bleeder
blent blest blinder blindly bling blither blivet bloc blonder blooded bloomer blowsy
blowzy blubber blued blueing bluffer bluing blunter boatmen bobtail bode boded bodes
boding bodkin boga bogey bogie bola bole bolero boles boll bolls boloney bombast boned
boney boneyer bong bongs boodle booed booing boon boor boors bootee bootie booting
bootleg booty bop bops borer borers boron borsch bosh bossily bossing bosun bot botnet
bounden bounder bovine bower bowlder bowler bowman bowmen bract brads bragger brandy
brasher brashly brats bratty braving brawler braying brays breathy breech bribe bribed
briefer brig brigand brimful briquet brisker brogan brogue bromide bronchi broncho
brooder bruin bruins bruiser brunet brusk bruskly brutish buckler buckram bucksaw bulgy
bulimia bullet bulling bullish bullock bully bumbler bung bungler bungs bunked bunts
buoying bur burble burdock burg burgeon burgle burka burr burrs burs bursar busby bused
bushing bushman bushmen busing buss bussing busting busts busying buts butte buttery
byelaw bygone bypast byword cabal cabaret cabby cabling cached cachet cad cadaver caddie
caddish cadge cadger cadre cads caesura cagily cahoot cairn cairns caisson caking
calcine caldron calfs calif califs caliph calk calking calks calmer caloric calved
calving calyx camphor campy cancer caned caning canker cannery canto cantor cants caplet
capon capstan carbide carbine carboy carbs carding careen caret carfare caries carjack
carnage carom caroms carotid carouse carpel carpi carping carrel carrion carsick casein
casino cassino castoff casuist catbird catgut cation catkin cattily catting catty caudal
caulk caustic caviare cavil cavort cawing caws cay cede ceded cedes cedilla ceding
celesta celli censer centime cerebra cerise cesium cession chad chads chafing chancel
chanter chantey chanty chaplet charily chary chattel cheater cheroot chervil chewer chi
chicer chicle chid chidden chiefer chile chimera chino chinos chintzy chitin choicer
choker choler cholera chomper choosey chow chowing chyron cigaret cilia circlet cirrus
cis citron civet clangor cleaved clew climax clime clinker clipt cloche clod clomp clops
cloture clout clouts cloven cloy cloys clued clueing cluing coaling coarsen cob cochlea
codas codeine codger cods coeval cogent cognate cohabit cohere coif coifed coiling colic
colicky collate collude colossi cols coltish comer compo comport compote condole conduce
confute conic conk conks conned consing contuse cooed cooky cooping coos cootie coped
copra copter copula copulae cording cordite coring corked corking corm corms corneal
cornice corolla coronae corset cos cosign cosy cote cotes cotter courser coven covey
cowbird cowing cowling cowls cox coyer cozen crackly crackup crag cranium crape crasser
crassly crating craw craws cray crays crazily crazing credo creel cremate crewing crick
croci croon cropper croupy crudely cruelty cruet cruets cruller crumby cubist cubits
cuckold cud cudgel cuds cued cuing cull culling culls culotte cults culvert cupola
curate curer curie curies curler curlew curs curse cursing cursory curst curter curtly
curtsey cusp cuspid cusps cuss cussing cutesy cwt cyanide dab dabbler dacha dactyl dado
daemon dafter dagger dais dally dames damping damply damson dander dandle danker dankest
dankly dapple dative daub dauber daubs daunt davit dawdle dawdler dds deafer dearer deb
debar debark debauch debs decamp decease declaim deeding deeming deeps deers deface
defame defile definer deform defray defter defunct deice deiced deicer deices deify
deigns deism delimit delint deliria delis dell demagog demerit demesne demigod demise
demoing demonic demount demur dentin dentine denting denture denude deplane depose
deprave derange derrick dervish descant descry despoil despot destine detox deviant
devilry devoid devolve dewiest dewlap dharma dhoti diaper diatom dibble dicta diff diffs
digraph dike dikes dilly dimer dinged dink dinker dinky dins dint direr dirge dirk dirks
dis disbar disease dishing dishpan dishrag disport disrobe diss dissect distend distil
dither diurnal divan diviner divorce djinn docent docket dodo doer doers doff doffing
dogging dogie dole doled doleful doles doling dolling dolmen dolt doltish dolts doming
dongle doodler dooming doormen dormer dormice dorsal dory dos dosage dosed dosing dost
dotage dote doted dotes doth dotting doubter doughty dourer dourly douse dousing dowager
dowdily downer downing dowse dowsing doyen drabber drably drabs drachma draftee dragoon
drainer dram draping dray drays dredge dredger driblet drily drinker drivel droll
droller drolly droned dropper dropsy drouth drover drowse drub drubs drys dualism dub
dubiety dubs ducal ducat ducats ductile dud dudgeon duding dueled duelist duff duh
dulcet dulling dully dun dunged dungs dunner dunno duns duos dupe durably duskier
dustman dustmen dyeing eaglet earful earldom earner eatable eave echelon echos ecru
ecstasy eczema eddying edema edger edify eek eery egghead egging egis egoism egoist egos
egotism eider eiders eke eked ekes eking elating elegy elfish elide eliding elision
elitist ell ells embalm embroil embryo emend emends emery emetic emir emirate emirs emo
emos emoting empanel emporia emptily ems encamp encrust endue endued enduing endwise
enema enemata enfold engorge enjoin enrage enrol enrols ens enslave ensuing enthral
entreat enure enured enuring envying eon eons epaulet epilog epitaph epochal ere erect
erection erectly erg ergo ergs ermine eroding erosive errant errata erratum erred ersatz
erst escapee espied espy espying ester esthete eta etas etc etcher evading evener eves
evince evoking ewer ewers exacter excreta execs exes extant extol exude exuding eyesore
eying faecal fain fainer fainter fairer faker fallout falser falsity famish fancily
farina farrow fascist fathead faun fauns fawning fealty febrile fecal fecund feds
feebler feebly feedbag feller felons felony felted felting felts fem femora femoral fen
fended fens fer ferric ferrule fervid fest festal fester fetal feted fetich fetid feting
fetlock fetter fettle fetus fey fiats fibber fibroid fibs fibulae fiche fickler fie fief
fiefs fiend fife fifes fighter filch filial filth filthy finagle finis fink finny fiord
firebug firming firs firth fishnet fitly fiver fives fixate fixedly flab flagon flak
flamer flasher flatcar flattop flawing flay flaying flays fleshly flied floe floes
flooder florae florid florin flub flubs flue flues fluidly flukey fluky flunkie flunky
flusher fluting fluxing flyleaf foaling fob foci foetal fogey fogy foible foiling foist
foment fondle fondu foo foolery footman foots fop fops fora forbad forbore fording
foreleg fores forgo forgone forwent fouled fouler foully fount fowling frag frailer
framer franker frat frats frays frazzle freshet friable frier frieze fritter frizz
frizzle frogman frogmen frump ftp fuddle fulcra fulled fulling fulls fulsome fum fumbler
funeral furbish furl furling furls furor fusible fussing fustian fusty futz futzes
futzing fuzes fuzing fwd gab gabble gabs gad gads gaff gage gaged gages gaging gags
gaiter gaits gal galena galling galosh gam gamble gambler gambol gamed gamely gamer
gamest gamete gamey gamin gamins gamy gannet gantlet gantry gaped garbed garbing garble
garote garotte garret garrote garter gashing gasohol gassing gastric gated gating
gaucher gaunter gavotte gawk gazer gearing gee geed geisha geld gelding gelds gelid gelt
gen genera genii gens gent gentile germane gestate getup ghouls gibber gibe gibed gibes
giblet gilds gilts gimlet gingko gird girded girding girt girts gismo givens gladden
gladder glibber glibly globing globule glop gloving gluey glumly gnarl gnawn gneiss
gnomish goad goaded goading goads gob gobbler gobs gofer goiter goitre golds golfed
gonad gonads goner gonk gonzo goodby goosing gorp gorps goth gotta gouger gouty gov
gowned gowning grabber grackle grafter grandee grannie grapnel graven gravest grayed
grayer graying grayish grebe grenade grep greyish grippe grisly gristle gristly grog
groin groins grok groping grosser groupie grue grues guano guesser guff guilder gullet
gulley gunboat gunfire gunk gunshot gunwale gurney gusher gushing gushy gusset gusting
guts gybe gybed gyp gyrate gyros hacking hackish hackle haft hafts hag haggler hags hah
hake hakes halberd halcyon hale haled haler hales haling haloing halon halyard hanged
hank hankie hanks hansom hardily hardtop hared harelip haring harken harking harks
harming harping harpy harry harsher hart harts hashing hasp hasps hassock hasting
hateful hath hatting hauler haves haw hawed hawing hawked hawker haws hawser haycock
hayed heaping hearer hearsay hearse hector hedging heedful heeding heeds heeled hefting
hefts heh heifer heist helical helms helot helots henna henpeck hepatic herbage hereof
heresy heretic hereto hernia hes hest hew hewed hewer hews hex hick hicks hided hie hied
hieing hies hilts hims hinds hing hings hipper hirsute hither hitter hiving hmm hoagy
hoarser hoaxer hoaxing hob hobnail hobo hobos hobs hoc hocking hocks hod hods hoed hogan
hogans hokey holp holster homed homer homers homie homier homies homily homy hooch hooey
hoofed hoofs hookey hooky hoopla hootch hooter hooting hording horsey horsier horsing
hos hosing hospice hostage hostile hostler hotshot hove hovel hovels howler hows hrs
hubby hued huff huffs huger huh humaner humanly humbler humeri humidor hummock hurdler
hurler hushing husker huskily husking hustler hwy hydrae hying hypo iamb iambs ibid
icecap icily ides idled idler idlest idolize ids idyl idyls iffy ifs ignoble ignobly iii
ikon ikons ilk ilks imbed imbue imbuing immoral immure impair impala impale impanel
impel impels impend impiety implant impound impugn impurer impute inaner inapt inced
inclose incrust incs indorse indue ineptly inertly inexact infidel infirm ingot inhere
inject inking inmost insane insaner inseam inshore insofar instal instil intagli intel
inter interj interne inters intrust inure invader inveigh iodize ipecac irately irk
irking irks ism isms isobar issuing isthmi its ivies jags jailer jailor jape jeering
jesting jetsam jib jibs jigsawn jilt jilting jinn jive jock jocund jowl junco junta
jurist juster kaolin kaput karat keeling keening keens keg kens keratin ketch keto khan
khans kidder kidnap kilned kilning kilter kin kinda kinsman kipper kismet kisser kith
kiting kitschy kludge kluge kluged knacker knavery knavish kneader kneed kneeing knell
knitter knob knobs koan koans kopeck kopek kosher krone lackey lactic lacunae laddie
lade laded lades lading ladling lads laity lam lama lamas lambast lambent lambing
lambkin lamed lamely lamer lamers lames laming lammed lams lancer lancet lancing languid
languor lank lanker lapsing lapwing larceny larch larded larder larding lards largo
lariat larking larvae lase lased lases lashing lasing lassie lat latency lath lathing
laths latrine lats lauding lauds laxer laze lazed lazes lazies lazing lazying lbs lea
leach leaden leafed leafs leakage leaner leas leaven leering lees lefter leftie leftism
leftist lefts legate leggin leggy legibly legman legmen lei leis lemma lemmas leper
lepers leprosy lept lesbian lesion lessor lethal letup levee levees levies levying lexer
liaise lib libel libido lichee licit lief liefer liege lien liens lifer lignite liker
lilting lilts limed liming limn limns limper limpet limpid limply limy linage linden
lineal lineman linker linnet linted lintel lipid lipread liras lire lisle lisping lissom
lissome litany litchi lite lither littler liturgy llano loader loafs loaning loath lob
lobbing lobed lobs loci lockjaw loco locus lode lodes loftily lofting loge loges logoff
loll loofah looney loonie loons loony loosing looter looting loots lop lope loped lopes
loping lopped lops lorded lording lorn loth lotto lousy louts louver lowed lowing lowish
lox loyaler luau luaus lubber lube lubed lubes lubing lucidly lucking lucre lulling
lumbago lumpish lunacy lunatic lupin lupus lures luridly lurker lusher lustily lustre
lvi lxi lyre macabre mace maced machete macho macing macron madmen madras mads maggot
magneto mailed mailmen maimed maims majorly malaise malign malting manacle manful mange
mangler mangy mansard manse manumit manure mar marabou maraud marcher maria marring mars
mart martini marts martyr masc masher masonic masque massage masseur massing mastoid
matador mated mating matins matron matt matting matts maturer matzo matzoh mauled
mauling maunder maven mavin mawkish maws maxed maximal maxing maybes mayoral mead mealy
meanly measly med medial medulla meg megaton megs meh meld melded melding menage mender
menfolk menial menorah menthol meowing meres merman mes mescal meshing messiah messily
mestizo meta mete meted metes meting mewed mewl mews mho mica micra micron middy midge
midyear mien miens miff miffs miked mil miler milers milker milksop millage mils mimed
mimetic minaret minim minima minster minuend minuet minuter minx mired miring miscall
miscue misdeal misdo misdone mislay misplay missal missile mistily mistime mistype miter
moaning mocker modish mods modulo moiety moire moires moister moistly molder moll
mollusc molt molts monger mongrel monied monocle mooch moocher moodily mooing mooned
moot mooting moots moped mopes moppet morbid mordant morgue morns moronic mortal mortice
mortify mos mosey mosque mot mote motes motile mots mottle mourner mouser mousey mousing
mpg mph mu mucks muff muffle muggle mulish mullah mulled mullet mumbler mung mungs
muscat mushing musket muslin mussing mussy muster mutable muter mutt mutts myna mynah
mynas nab nabs nacre nadir nadirs nah naiad naiver naked nakedly nape napes nappy nary
nascent nastily nattily nautili nave naves nay nays nearer neath nebulae nebular nee
neonate nerving netter neuter newel newsman newsy nib nibbler nibs nicety nickle nigh
nightie nighty nimbi nimbler nipper nippier nipping nit nite niter nites nits nitwit nix
nixed nixes nodular noel noels noes noggin noised noisome nonce noncom nonuser nonzero
nos nosed nosegay nosey nosh noshing nostrum notary nous novae novas novelle nowise nth
nub nubile nubs nuclei nuke nuked nukes nuking nullify nullity numbs nuncio nuptial nus
nutmeat nutria nutted oaf oafish oafs oared oaring oarlock oarsman oarsmen oaten obese
obesity obi obit obits oblate obscene obsequy obtrude obverse occult ocher ochre octal
octets octopi ocular oculist odder odium offal offed oft ogle ogled ogles ogling ohm
ohms oho oilskin oinks okaying oleo onrush onus ooh opacity ope oped operand opiate
opine optima opuses orated orates orc ordeal ordinal ordure organdy ormolu orotund ort
orts osier osmotic otiose ouster ousting ousts outed outgo outlaid outplay outsell
outsize outstay outwear outwore ovary overact overage overate overawe overeat overlie
overpay overtax overuse ovulate ovule ovum owlet owlish oxymora padre paean paeans paged
pah pailful palaver palazzi pallid palling palls palmier palming palmist palmy palpate
palsy pander pantie pap papal papoose paps parboil parolee parring pars parsec parses
parson partway pas paschal pasha passel pastie pate patella pates patinae patine patsy
patted patting paunch paunchy pauper pawl pawls pawning payed pct peahen peal pealing
pease peccary pecs pectin pedant peddler pedlar peerage peevish pekoe pelagic pelting
pelvic pend pended pendent pends penlite pennon penury peon peons peps pepsin percale
perfidy periwig perjure perking perming permute pertly perusal pervade peseta pestle
petard peter peters petiole petrel pewee pewees peyote phage phasing phi phial philter
phloem phonic phrasal phyla phylum pica picker piddle piebald piffle piggish piker
piking pilaff pilau pilaw pillage pimento pinged pings pinhead pinkeye pinnate pinup
piquant piracy pis pistil pistol pithily piton pitons pkg placer placket plague plaice
plait plaits planing platen platypi plaudit playact pleader plectra pled plenary pliancy
plied plodder plover pluming plumper plusher plushy poacher pock pocking podia poesy
pogrom poi poising pokey poking polecat polemic poling polio polios politer politic
polity pols polyp pomade pommel pompon pone pones poniard pooh pooling porcine pored
poring portage portico porting poser poseur posher posit poss posse postdoc potable
potash potency potful potshot pottage potting potty poverty poxes pram prancer prate
prattle preachy precept prefab prefect prelate prenup prepay preppie presage preteen
prevue preying pricy priding prig prigs primacy prissy prithee privet privy probate prof
profane profs profuse progeny prophet prorate prosody prosy protean prow prowler prude
prudery prudish psi psych psycho pub puberty pubs puckish pud puerile pullet pulping
pulsing pummel pumper punker punster punter punting punts pupa pupal purged purism purl
purling purls purpler purport purser pursing purview pus pusher puss pustule putsch pwn
pyre pyres qua quarto ques quilter quine quire quitter quoit rabid raceme racial racily
racism racist racking racoon radii raffia raffish rafted raga ragas raggedy raging
raglan ragout ragweed rah raiment raja rakish ramify ramrod rancid rancor ranker ransack
ransom ranter ranting rapider rared rarefy rares raring rasher rasping rattan ratting
rattler rattrap ratty ravage ravels raving ravish rawer razed razz reals reamed reamer
reaming rearing rearm rebus recant recheck recopy recta rectal redcap redoes redoing
redoubt redound redrawn redrew reefed reefer reefing reeve reeved reeves reeving reffing
refile refiner refract regale regalia regally regime reis relabel relaid remand remits
remoter rend rending rends renege rennet renter reproof reread respell respelt respire
restive restudy retch retinae retinue retrain retrod retweet reunify revalue reveler
revenge revery revile reviler revving rhea rheas rheum rho rhodium rhos ribald riced
rices rick ricks ricksha ridding ridged ridging rifer riffed riffle rifled rifling
rifted rigged righter riling rill rills rime rimed rimes riming ringlet rioting ripely
riper riposte ripper ripsaw riser risking riven riveter roan robber robbery robbing
robed robing roebuck roguery roil roiling roils roister roman rood roods roomed roomer
rooming rooter rooting roseate rosin rostra rostrum rote rouged roughs routs rove roved
roves rowel rowels rower rpm rps rubdown rube rubella rubes rue rued rues ruff ruing
rumple rumps runic runnel runt runts ruse rusk russet rustler rut ruts sabre sac sachem
sackful sacking sacs sager sagging sago sahib saith saki salable saliva salter salver
salving sames sampan sancta sanctum sandhog sandmen sanely sapping saps sarape sarcoma
saree sashay sassing satanic satay sated sateen sates satiety sating satiny satrap satyr
sauced saucing savager savant sawyer sax scab scabby scad scalene scalper scammer scant
scapula scarcer scarify scat scats schemer scherzi scherzo schist schlep schlock schmalz
schrod schtick schwa scion scions scollop sconce scoping scotch scourge scow scrip scrod
scrooge scud scull scupper scurf scurfy seamen seaming seamy searing seaward seaway
secede seclude secrete secs sects securer sedater seduce seducer seemly seepage seeping
segue sellout selvage seminal semis senile senna sensual sepal septa septet septic
septum sera serape seraph sere serer serfdom serfs serge servile servo settee severer
sewage sexism sexist sextant sextet sexton shad shah shaikh shakily shalt shaman shamble
shaming shammy shandy sharia shariah shaykh shebang sheik shekel sheller sherd shies
shill shim shims shindig shiner shinny shirker shivery shlock shlocky shocker shod
shodden shoeing shogun shooing shoon shooter shoring shotgun showery showily showmen
shrift shrike shrilly shrive shriven shrove shtick shtik shuck shyster sibyl sic sicker
sicking sicks sics sidearm sided sidle sidling sieved sieving sifter sifting signet
silted silting silts silvan simian simper simplex sine sired sires siring sirup sis
sises sited siting sizer skeet skilful skulk skulker skycap skyed skyjack slacker
slackly slag slags slake slaking slammer slangy slat slating slave slaver slavery slaves
slaving slavish sleaze sleazy sleeker sleekly sleety slewing slickly slier slily slitter
slob slobber slobs sloe sloes slogs sloop slough sloven slue slued slues slugger sluice
sluing slumdog slummer slur slyer smacker smarmy smelt smelter smidge smidgin smit smite
smites smithy smiting smoggy smoker smoking smoothy smote smother smudged smudgy smugger
smugly smurf snaffle snafu snaky snaring snider snigger sniped sniper sniping snit
snitch snits snivel snob snobs snooper snoot snorer snuffer snuffle snugger snugs
soaping sobbing soberer soberly soc socking softie soggily sojourn sol solaria soled
soli solider soling soloing sols som sombre someway sooth sop sophism sophist sops
sorely sorer sorghum sorrel sorta sorter sos sot sots sottish sounder souping sourer
souring souse sousing soviet sower sox soya spacial spading spake spammer spams spangle
spank sparer spay spaying spays specie specter spidery spiking spinet spiraea spirea
spited spiting spittle splashy splay splicer splodge sponger spoor spoors sporing
sporran spreed spritz sprucer spryer spume spuming spumone squalid squalor squarer
squashy stadia staidly staler staling stalker stank staph starker starlet stat stater
staving stead stench sterile sterna sterner sternum stewing stickup sties stigma stiller
stimuli stipend stipple stirrer stoat stoical stoics stoker stoking stolid stoney
stonily stoning stooge storey stouter stoutly strafe strata stratum strep strew stript
striven strop strophe stubbly studly stupefy stupid stupor sty stye styes styli stymie
suavely suaver subbing subhead subjoin sublet suborn subsist subsume subteen subtler
succor suckle sucrose suet sulfide sulkily sultry sumac sumach sump sunder sunlamp sunup
sup supine supped supping suppler sups surety surfeit surrey surtax svelter swag swain
swank swanker sward swarthy swatter swearer sweetie sweller swelter swig swill swine
swinger swisher syllabi sylph sylphs synagog synod syphon syringe tabling tabloid tabu
tabued tabuing tacitly tacking tackler tad tads tailing tallow tallyho tam tamable tamp
tamping tampon tamps tams tanager tangelo tankard tankful tannery tansy taproom taproot
tare tared tares taring taros tarpon tarred tarried tarring tarry tars tarter taser
tasking tat tats tatting tattler tau tauter tawdry taxying tbs teabag teared teasel
teaser teazel teazle teeing teensy teethe telex telnet temblor tempera tempi temping
tempter tenon tenpin tenser tensile tensing tensor tented tenting tepees tequila terabit
terming termini termly terry terser testate testily testy thee thees theft theism theist
thence thereof thereon thereto thine tho thorium thou thrash threes thriven throaty
throe throes throve thug thugs thy thymi tibia tibiae tic tics tided tidily tiff tiffs
tike tikes tilde tillage timider timidly ting tingly tings tipis tipple tippler tipster
tireder tiro tiros tithe tithing titling titmice tittle titular tix toady tobacco tocsin
tocsins toehold toeing toffy tog togae togas togs toiler toilet toiling toke tolling
tonnage tonne tonnes tonsure tony tooled toots topmast topsail toque tor torment torpedo
torpid torpor torrid tors torsi torsion tort torte tortes torts torture torus tossup
tost totemic totes toting toughly tourney tousle touts towhead toxemia toyed tracery
trachea traduce tragedy tragic traitor trammel transom trashy trauma trawl trawler
treacle treadle treed treeing trefoil triage trice trifler trig triply trisect tritely
triter trivet trochee trolly tromp tron tropes tropism troth trouper trouser troy troys
truckle trued trues truing truism truther tryst tsarina tsk tsp tubed tucker tuft
tumbrel tumid tumor tumors tun tunny tuns turbid turbot tureen turfing tussock tut tuts
tutus tuxes twa twaddle twain tweedy tweeter twerp twirler twofer twosome tyke tykes
typhoid tyro tyros tzar udder ugh ulcer ulcers ulnae ulnas ult umbel umbels umber ump
umping umps unbar unbolt unbosom unclasp unclean uncoil uncork unction unhinge unhitch
unhorse unisex unitary unloose unmake unman unmanly unmoral unnerve unpick unpin unriper
unsafer unsent unsnap unstop untruer unwiser upbraid updater upped upping upraise
urbaner urea uric urinal urinate urine useable usurer usurper ute uteri uterine utes vac
vaguer vainer valance valence validly valise vamoose vape vapes vaping var variate
varlet vars vat vaulter veep veeps veld venal venally vender venial venting ventral
verged verily verity vermin vernal versed versify versing vesicle vesper vestry vetoing
vetting viand vibrate viced vii vilely viler vintner viol violate violent viols vireo
virgin virgins virgule virile viscera vised vitally viva vivas vivider vixen vocalic
voided voiding voile vol vole vols voltaic wabbit wack wacko wacks wacky wad wadding
wader wadi wadis wads waft waging wagoner waked waldo wale waled wales waling wallop wan
wane waned wangle wanly wanner warded warder warding warhead warlock warlord warty
washtub waspish wassail waster wavelet waylaid weal weals weans weapon wearer webcast
wed wedder wedgie wedging wedlock weeder weer wees weest weft weirs welds welkin welled
welter welting welts wen wench wend wending wends wens wert wetly wetter wetting whacker
whacky wham whams wheal wheaten wheedle whence whereat whereon whet whets whiles whimsey
whiner whirs whiskey whist whit whiting whits whom whopper whys wiener wifely wigeon
wigged wight wile wiled wilful wiling wimple winery winger winsome wiretap wist withal
wive woeful wolfing wolfram wolfs womanly womble wont wooding woodman woodmen woodsy
wooer woof woofer wooly worded worming wot wounder wow wowed wowing wrack wrapt wreathe
wretch wrier wright writs wronger wroth xii xis xiv xix xvi xxi xxv xxx yack yacks yahoo
yaps yardage yardarm yaw yawed yawing yawl yaws ye yea yeahs yeas yeasty yens yeoman
yeomen yep yeps yeshiva yest yew yews yip yips yock yocks yodeler yogin yogis yoked
yokel yoking yon yore yous yowling yowls yrs yuk yuks yule yum yup yups zealot zed zens
zeroing zeroth zing zinger zit zits
abed addles addling adjudge admin advert airfoil alum ammo amour amp ampere antigen
apace archly aright arroyo atria aural auto autos babe babes baldly baptist barer
baseman becks biers billy bolas browner builtin cam camber cams cant cardio cassock
cathode chaise chemise chit chits chowed cigar circa claret clement coed coeds commode
con costar crosser datum deaves debug dills diode dipole distaff drams droid droids
ennui escrow esquire euphony exec execs expo expos facile fells fiat filbert firearm
fleeter freeman fro fuze gamine gauche gees gerund gimme gobbing gorse grad grads grist
grope grownup gyro gyros hark hep hertz hoary hock hoe hoes homburg intro intros jag ken
kibosh kilo kilos kiloton legato legit leonine libeler limo limos linkup lints login
logon lumbar lupine macro martin mas mayo mecca mikes miking min mini minis mod modal
mods molls mono moraine moray mores mortise natal natty newton nitrate nobler nodal non
nonskid obtuser offs oftener okras orals ova pansy parser parsing parvenu passer pent
pied pinker plaint postwar prewar prolog promo promos provost pseudo pshaw quires rangy
raster ravel readout reagent realer renal repast revs ricing ricking roamer roans roger
rosily rouges sally samovar sans scalar schema semi semis sheave sisal skein skydove
snarf snark snifter sortie sough spacey spacy spec specs speedup spline sprat spumoni
stanch stent sumps swami swop synapse sync tarts teat teats techs tenons theta thru
thrum tiding timbre tipi tramp travail troika turfs tush ulna unready unset vaster
vatting vesting walleye webinar whither widgeon zen zeta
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

// Whole-string search over the range from begin up to but not including end, passed as two
// pointers so that ending arrays of different lengths can share it. An empty word is found only
// where the array holds an empty entry: BLOCKED_ENDINGS does, E_DROP_ENDINGS does not, and
// matches_stem relies on that difference.
bool in_list(std::string_view word, const std::string_view* begin, const std::string_view* end) {
    return std::find(begin, end, word) != end;
}

// The words of a whitespace-separated list.
std::unordered_set<std::string_view> word_set(std::string_view text) {
    // The set holds views into text and copies no letters, so the characters must outlive the set.
    // The lists passed through set_of are constants that last for the whole run, which is what
    // lets their sets be cached. A word listed twice is stored once.
    std::unordered_set<std::string_view> words;
    size_t at = 0;
    // Traced on "ab cd": the first pass takes start 0 and end 2 and stores "ab"; the second finds
    // start 3, meets no further separator, takes end 5 and stores "cd"; at is then 5, the size,
    // and the loop stops. Empty text gives an empty set.
    while (at < text.size()) {
        // Only space and newline separate words, and a run of them counts as one gap, so the lists
        // can be wrapped freely. Another character, such as a tab or a comma, would become part of
        // an entry, which would then match no plain word.
        const size_t start = text.find_first_not_of(" \n", at);
        // Nothing but separators is left. The raw string lists reach this on their last pass,
        // because each ends with a newline before its closing bracket. Without the break, npos
        // would go to substr as a start position and throw.
        if (start == std::string_view::npos) break;
        // find_first_of gives npos when the last word runs up to the end of the text. min turns
        // that into the text's size, so both the length and the next value of at stay in range.
        const size_t end = std::min(text.find_first_of(" \n", start), text.size());
        words.insert(text.substr(start, end - start));
        // Resuming on the separator itself is enough, since the next search skips it. end lies
        // past start, and start is not before the old at, so at grows on each full pass and the
        // loop must end.
        at = end;
    }
    return words;
}

// Splits a list on its first use and hands back the same set afterwards, so the long lists are not
// parsed again for each word tested. The key is the address of the text, not its letters. A caller
// must therefore pass one of the list constants, and pass it whole: a view of part of a list with
// the same start would get whichever set was made first.
const std::unordered_set<std::string_view>& set_of(std::string_view text) {
    // The map lives from the first call to the end of the program. With const char* as its key it
    // hashes and compares the pointer value, so a lookup costs the same however long the list is.
    static std::unordered_map<const char*, std::unordered_set<std::string_view>> sets;
    auto it = sets.find(text.data());
    // word_set runs only on a miss, which is why the find comes first: as an argument of emplace
    // it would be worked out even for a key already present. emplace returns an iterator and a
    // flag, and the iterator to the new entry is kept.
    if (it == sets.end()) it = sets.emplace(text.data(), word_set(text)).first;
    // The reference stays good while later calls add other lists: an unordered_map may rehash, but
    // its elements do not move, and nothing here erases one. matches_stem holds such a reference
    // through its whole loop.
    return it->second;
}

// Canonical Roman numerals (such as "xiv" or "civ"); "mix" is also a word and stays.
bool is_roman_numeral(std::string_view w) {
    // "mix" has to leave before the arithmetic because it is a well-formed numeral: m adds 1000, i
    // before x takes away 1, x adds 10, and 1009 is written back as "m" and "ix". Another ordinary
    // word that is also a proper numeral would need its own exception here. Words such as "mild"
    // and "civic" need none, as they fail the comparison at the end.
    if (w == "mix") return false;
    // The values run from high to low with the pairs for nine and four in their places, and the
    // loop that writes the numeral depends on that order. With "v" before "ix", 9 would come out
    // as "viv"; with "i" before "iv", 4 would come out as "iiii".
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
    // One letter outside the seven numeral letters settles it. The test also guards the switch
    // below, whose default counts whatever is left as "i". Capitals are not in the set, so a
    // numeral has to be in lower case to be recognised. An empty word passes this test, adds up to
    // 0 and equals its empty rewritten form, so it counts as a numeral.
    if (w.find_first_not_of("mdclxvi") != std::string_view::npos) return false;
    // Read it as a numeral, write the value back out, and compare.
    int v = 0;
    // Goes from left to right, adding each letter's value, or taking it away when a larger one
    // follows. For "xiv", x is followed by the smaller i and adds 10, i is followed by v and takes
    // away 1, and the last letter adds 5, so the sum is 14. Badly formed words get a value too;
    // the comparison at the end is what rejects them.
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
        // Past the last letter the next value is 0, lower than that of any letter, so the last
        // letter is always added. The test on i also keeps w[i + 1] inside the view.
        const int next = i + 1 < w.size() ? val(w[i + 1]) : 0;
        // Equal neighbours are added, so "ii" gives 2. The sum of a non-empty word stays above
        // zero, because letters are taken away only in a rising run and the top of the run
        // outweighs the rest: "ivx" gives -1 - 5 + 10 = 4.
        v += here < next ? -here : here;
    }
    std::string canonical;
    int rest = v;
    // Takes the largest part that still fits, one after another. For 54 that is "l", leaving 4,
    // then "iv", leaving 0, which gives "liv".
    for (const auto& [text, amount] : PARTS) {
        // A part repeats while it fits, as 30 gives "xxx". Because the pairs for nine and four are
        // tried before the smaller letters, only "m" can come out more than three times in a row.
        // The test keeps rest from going below zero.
        while (rest >= amount) {
            canonical += text;
            rest -= amount;
        }
    }
    // Only the standard spelling of the value counts. "civic" adds up as 100 - 1 + 5 - 1 + 100 =
    // 203, which is written "cciii", so it is no numeral. "iiii" gives 4, written "iv", and fails
    // as well. "civ" gives 104, comes back as "civ" and is one.
    return canonical == w;
}

// The letter y counts as a vowel, so "myth" and "rhythm" pass while "hmm" and "nth" do not. Only
// lower case is looked for, so a word in capitals has no vowel by this test, and neither has an
// empty word.
bool has_vowel(std::string_view w) {
    return w.find_first_of("aeiouy") != std::string_view::npos;
}

// Cuts the word at each place from the second letter on, looks the front part up among the stems
// and tests what is left as an ending. Stems are found at the start of a word only: "kill" covers
// "killed" but not "skill". The match is on letters, not meaning, so a short stem can cover other
// words too, as "war" with the ending "d" covers "ward". Weigh that before adding a stem.
bool matches_stem(std::string_view word, std::string_view stems) {
    const auto& set = set_of(stems);
    // The cuts start at two letters, though the listed stems have three or more, so that the
    // dropped "e" test can reach a three-letter stem such as "ale" through "al". n runs up to the
    // full length, where the ending is empty and the bare stem can match. Words of fewer than two
    // letters skip the loop and match nothing.
    for (size_t n = 2; n <= word.size(); ++n) {
        const std::string_view stem = word.substr(0, n);
        // This comes before the plain lookup because the shortened stem need not be in the list
        // itself, and the continue below would then pass over it. For "hating", n = 3 cuts "hat"
        // and "ing"; "ing" drops an "e", and "hat" plus "e" is the stem "hate". The ending is
        // tested first, so a string is built for the lookup only when the ending fits. These
        // endings have no empty entry, so "hat" itself is left alone.
        if (in_list(word.substr(n), std::begin(E_DROP_ENDINGS), std::end(E_DROP_ENDINGS)) &&
            set.contains(std::string(stem) + "e")) {
            return true;
        }
        // Goes on rather than giving up, since a longer front part may be a stem. The same holds
        // when a stem is found but its ending does not fit. With the grid-avoided stems, "poops"
        // first gives "poo" and "ps", which is no ending; then n = 4 gives "poop" and "s", and the
        // word matches.
        if (!set.contains(stem)) continue;
        const std::string_view ending = word.substr(n);
        // The rest must be one whole ending, so "war" covers "wars" but not "warm", as "m" is not
        // in the array. At full length the rest is empty and the empty entry accepts the word.
        if (in_list(ending, std::begin(BLOCKED_ENDINGS), std::end(BLOCKED_ENDINGS))) return true;
        // A doubled last letter before the ending, as in "fagged".
        if (!ending.empty() && ending.front() == stem.back() &&
            in_list(ending.substr(1), std::begin(BLOCKED_ENDINGS), std::end(BLOCKED_ENDINGS))) {
            // Reached for forms such as "betting": after "bet" the rest is "ting", its first
            // letter repeats the stem's last, and "ing" is left. An empty rest has already matched
            // through the empty ending, so the empty test above only matters for keeping front()
            // valid if that entry is ever removed. The empty ending also means that a stem with
            // just its last letter doubled matches.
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

// Judges by length, ending and a list of exceptions, without asking whether a base word exists. A
// word of six letters or more that merely ends this way is therefore treated as a comparative
// until it is added to NOT_COMPARATIVE. "homier" and "idlest" give true; "forest" and "soldier"
// are listed and give false.
bool looks_comparative(std::string_view w) {
    // Shorter words go free, which clears "guest" and "tier" without a look at the list, and also
    // lets "icier" through. An exception therefore needs listing only from six letters up.
    if (w.size() < 6) return false;
    // Other words in "er" are not caught here, so "bolder" and "farmer" both pass. The ending must
    // close the word, so plurals such as "forests" and "soldiers" pass without being listed.
    if (!w.ends_with("est") && !w.ends_with("ier")) return false;
    // The exceptions are matched whole. Asking after the two cheap tests means that only words
    // with one of the endings are looked up.
    return !set_of(NOT_COMPARATIVE).contains(w);
}

}  // namespace

// Where a new entry goes matters: a stem also takes in its forms with the accepted endings, while
// BLOCKED_WORDS takes in nothing but the entry itself. As a stem, "hos" would reach "hosed" and
// "hosing" as well. The word must be in lower case, as the lists are, and without spaces around
// it, since nothing here folds case or trims.
bool is_blocked(std::string_view word) {
    return matches_stem(word, BLOCKED_STEMS) || set_of(BLOCKED_WORDS).contains(word);
}

// Any one of three grounds is enough: "hmm" has no vowel, "xiv" is a numeral, and "dept" is in
// NOT_WORDS. That list is matched whole, with no endings, so a plural needs its own entry, as
// "pic" and "pics" have. "mix" passes all three tests. An empty word counts as not a word, for
// want of a vowel.
bool is_not_a_word(std::string_view word) {
    // Of the seven numeral letters only "i" is a vowel, so numerals without it, such as "xl" or
    // "mm", are settled by the vowel test. The numeral test decides only for those with an "i".
    return !has_vowel(word) || is_roman_numeral(word) || set_of(NOT_WORDS).contains(word);
}

// Holds back a listed word, a listed stem with an accepted ending, or a form that looks like a
// comparative. It does not ask is_blocked or is_not_a_word, so its answer stands for this filter
// alone: "dept" gives false here though is_not_a_word gives true for it. A caller that wants all
// three filters to count has to ask each of them.
bool is_grid_avoided(std::string_view word) {
    // GRID_AVOIDED is matched whole, so each unwanted form has to be spelled out: "abates" and
    // "abating" are listed but "abate" is not, and this filter lets "abate" through.
    // GRID_AVOIDED_STEMS suits a word whose whole family should go, as "creep" also takes out
    // "creepy" and "creeping".
    return set_of(GRID_AVOIDED).contains(word) || matches_stem(word, GRID_AVOIDED_STEMS) ||
           looks_comparative(word);
}

}  // namespace wordwheel_levels
