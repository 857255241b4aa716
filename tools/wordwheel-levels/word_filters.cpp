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
douche dyke erotic erotica fag faggot fagot fart fetish fuck gay genital genitalia
genitals gipsies gipsy goddam goddamn goddamned gook goy gringo gyp gypsy harlot homo
honky hooker horny hump hussy hymen imbecil incest jap jew jism jizz kike kink kinky
labia labial labium lech lecher lesbo masochi midget milf molest molester moron nazi
negro nigg nigga niggard niggardly niggaz nigger niggle niggling nigher nighest nude
nudism nudist nudity orgasm orgy paki pecker penes penis perv pervert phalli phallic
phallus pimp piss poof poon porn porno prick pube pubic pussy queer rape rapine rapist
rectal rectum redneck redskin retard rimjob rimming sadism sadist scag scrota scrotum
scumbag semen sex sexpot sexting sexual sexually sexy shag shat shit shite shitty skank
slut slutty smut sodomy spastic spaz sperm spic spick spunk squaw strumpet tit titty
toke tosser tranny trollop turd twat twerk twink vagina vaginae vaginal vulva wank
wanker wetback whore wog wop yid
)";

constexpr std::string_view BLOCKED_ENDINGS[] = {"",    "s",    "es",  "d",   "ed", "r",
                                                "rs",  "er",   "ers", "ing", "y",  "ies",
                                                "ier", "iest", "ish", "ly"};
// Endings that drop a stem's final "e", as "rape" gives "raping".
constexpr std::string_view E_DROP_ENDINGS[] = {"ing", "ed", "er", "ers", "ist", "ists", "y"};

// Lower-case abbreviations and other entries that are no word to spell.
constexpr std::string_view NOT_WORDS = R"(
abbr abbrev abl abr acc acct acpt actg adj adjt adv advt agcy agr aka alg alk alt amer
amt anat approx archt arcking asap assn assoc asst astr atm att attn aud aug auth avdp
ave avg avn awol bact bibl biog biol bkcy blammo bogon boxen btry cal canc capt caus cen
cert chapt chem chge cii cir cit civ cix col com comdg comm comp conc conf cong conj
conn constr cont contd contr cor corp corr cru cruft crufty cyl dded dding dec decd decl
def deg dep dept der desc diag diam dict dipl dir dist distr dix dlvy dol dom doz dpi
dup eccl ecol econ eds educ elem elev emf enc encl ency eng engr enl esp est etc exc
exch excl exp exr ext fac fam fath fec flamage fol freq ftping fut fwy geod geog geol
geom ger gillion gonks gov govt greps gribble gro hdqrs hepper hgwy hosp hwy hyp ign
illus imit impf impv inc incl incr ind inf info init ins insp inst instr int interj intl
intr inv invt ioctl isl ital jun lav lii liq liv lix lolcat loq ltd lur mdse meas mech
mem mfg mfr mgmt mgr mic mics misc mkay mktg mon mtge nagware natl nauseam naut nav neg
neglig neut nom noway obdt obj obs oct ohs oms opp ops orch ord ordn org orig payt
payware pct phish phr piing pkg pkwy plur pol pos pref prem pres priv prob proc prog
pron prov publ qto qty recd refl reg rehi rel reorg rept req resp retd rit riv rte sades
sci scrog sec secy sem seq seqq ser sgd sim sims situ soc spp stdio stge subj supp suppl
supt surg surv sym syn synd syst tel tieing trans transf transl transp treas trons
trueing ttys typ typw uhf ult univ unsay usu uts val vel voc vulg wacker warez whats
whens whsle wizes wizzes wkly xor xref yrs zool zorch
)";

// Rare, archaic, dialect, foreign or jargon words, and words that read badly in a
// family game; a player who finds one still scores it as a bonus word.
constexpr std::string_view GRID_AVOIDED = R"(
aah abase abbot abeam abetter abettor abler abloom abrade abuser abusing abusive accost
aced acetic acidly acing aconite acrider acuter addle adeptly adieu adieux adipose
adjure adman admen ado adrenal adware adz adze aegis aeon aeons aerate aerie aery afield
agar ageism agilely agism agleam agog ague aha ahem ailed ain airhead alb albs albumen
alder alertly alga aline alines alining alit allover allying aloes altho alts amatory
ambling ameba amebic ameer amir amirs amnesia amoebae amok amoral ampler ampoule ampul
ampule amuck andiron anemia anemic ani animist animus anion ankh ankhs annular anon ante
anted anteing antes anther antic antis antiwar aped aphasic aphelia aping aplenty appal
apprise apprize apse apses apter arced ares argosy argot aridity armhole armlet armpit
armsful arousal arouse arsenic artsy arty ashed ashing ashram ashtray asocial asp assay
aster asthma astir astuter asunder asylum atheist atrophy attar attune atty aught augur
auk auks aurae aureole auspice autism autopsy availed avast aver avers avg avowing awing
awl awls axon axons ayes baa baaed baas babel badder bade bah baize balder baled baling
balk balls balmier balms bane baneful banes bani barbing barf barging barmaid barney
barrio basal basely basemen baser basing basso bast baste bate bated bating batten baud
bauds bawl bayonet beading beaning beatnik becalm beck bedlam bedpan bedroll bedsore
beefing befell begat begot behest belabor belay belling belting bents bereft berg berm
berms beryl besiege besom besot bespeak besting bestir bestrid betake betaken betcha
betide bettor bevy bewail biasing bided bides bidet bidets bier bight bigot bilk billet
bindery binged binned biped bipedal bipolar biretta bismuth bittern bladder blah blamer
blanker blat blats bleakly blent blest bling blither blivet bloc blonder blooded blowsy
blowzy blued blueing blunter bobtail boded bodes boding bodkin boga bogey bogie bola
bole bolero boles boll boloney bombast boned boney bong boodle booed booing boon boor
bootie booting booty bop bops borer borers boron borsch bosh bossily bossing bosun bot
botnet bower bowlder bowler bowmen bract brads brandy brasher bratty braving braying
brays breathy breech bribe bribed briefer brigand brimful briquet brisker brogan brogue
bronchi bruin bruiser brusk bruskly brutish buckler buckram bucksaw bullet bullish
bumbler bung bungler bungs bunked bunts bur burble burg burgle burka burr burrs burs
bursar busby bused bushing bushmen busing buss bussing busting busts buts butte bygone
bypast byword cabal cabby cabling cached cachet cadaver caddie cadge cadger cads caesura
cagily cahoot cairn caisson caking caldron calfs calif caliph calk calking calks calmer
caloric calved calyx camphor campy cancer caned caning canker canto cants caplet capon
capstan carbide carbine carboy carbs carding careen caret carnage carom caroms carotid
carouse carpel carpi carping carrel carsick casein casino cassino castoff catgut cation
catkin catting catty caudal caulk cavil cavort caws cay cede ceded cedes cedilla ceding
celesta celli censer centime cerebra cerise cession chad chantey chanty charily chary
chattel cheater chewer chi chicer chicle chid chidden chile chimera chino choker choler
choosey chyron cigaret cis citron civet cleaved clime clipt clod clomp clops cloture
cloy cloys clued clueing cluing coarsen cob codeine codger cods coeval cogent cohabit
cohere coif coifed coiling colic colicky collate collude colossi cols coltish comer
compo comport conic conk conks conned consing contuse cooed coos cootie copra copter
copula copulae cordite coring corm corms corneal cornice corolla coronae corset cos
cosign cosy cote cotes cotter courser covey cowing cowling cowls cox coyer cozen crackly
crackup crag crape crasser crassly craw craws cray crays crazing credo creel cremate
crick croci croon croupy crudely cruelty cruet cruller crumby cubist cud cudgel cuds
cued cuing cull culls cults curer curie curler curs curse cursing cursory curst curter
curtly curtsey cusp cuspid cuss cussing cutesy cwt cyanide dab dabbler dacha dactyl dado
daemon dafter dagger dais dames damply damson dander dandle danker dankest dankly dapple
dative daub dauber daubs daunt davit dawdle dawdler dds deafer dearer deb debar debark
debs decamp decease declaim deeming deeps deers defame defile definer deform defray
defter deice deiced deify deism deliria dell demagog demesne demigod demise demonic
demount demur dentin dentine denting denture denude deplane depose deprave derange
dervish descry despoil detox deviant devilry devoid dewiest dewlap dharma dhoti diaper
diatom dibble dicta diff diffs digraph dike dikes dilly dimer dinged dink dinker dinky
dins dint direr dirge dirk dirks dis disbar disease dishpan dishrag disport disrobe diss
dissect distil diurnal divan diviner divorce djinn docent dodo doer doers doff doffing
dogie dole doled doles doling dolmen dolt doltish dolts doming dormer dormice dory dos
dosage dosed dost dotage dote doted dotes doth doughty dourer dourly dousing dowager
downer dowse dowsing doyen drably drabs drachma dragoon drainer dram draping dray drays
dredge driblet drily drinker drivel droll droller drolly droned dropper dropsy drouth
drover drowse drub drubs drys dualism dub dubiety dubs ducal ducat ductile dud dudgeon
duding dueled duelist duff duh dulcet dully dun dunged dungs dunner dunno duns duos dupe
durably duskier dustman dustmen dyeing earful earner eatable eave echos ecru ecstasy
eczema edema edger edify eek eery egis egoism egoist egos egotism eider eiders eke eked
ekes eking elating elegy elfish elide elision ell ells embroil embryo emend emends emery
emetic emir emirs emo emos emoting empanel emporia emptily ems encamp endue endued enema
enemata enjoin enrage enrol ens ensuing enthral enure enured envying eon eons epaulet
epitaph ere erg ergo ergs errant errata erratum erred ersatz erst espy espying ester eta
etas etc etcher evener eves ewer ewers exacter excreta execs exes extol exude eyesore
eying fain fainer fainter fairer faker falser fascist fathead faun fauns fealty febrile
fecal fecund feebler feebly feedbag feller felony felted felts fem femora fen fens fer
ferric ferrule fervid fest festal fester fetal feted fetich fetid feting fetter fettle
fetus fey fiats fibber fibroid fibs fibulae fiche fickler fie fief fiefs fiend fife
fifes fighter filch filial filth filthy finagle finis fink fiord firs fitly fiver flab
flagon flak flamer flasher flatcar flattop flawing flay flays fleshly flied floe flooder
florae florin flub flubs flue flues fluidly flunkie flusher fob foci foetal fogey fogy
foible foiling foist fondle fondu foo foolery fop fops fora forbad forbore fores forgo
forwent fouler foully frag frailer framer frat frats freshet friable frier fritter
frogmen ftp fuddle fulsome fum funeral furbish furl furls furor fussing fustian fusty
fwd gab gabble gabs gad gads gage gaged gaging gags gaiter gaits gal galena galosh gam
gamble gamed gamely gamer gamest gamete gamey gamin gamy gannet gantlet gantry garbed
garbing garble garote garotte garret garrote garter gashing gasohol gassing gastric
gated gating gaucher gaunter gavotte gawk gazer gee geed geld gelding gelds gelid gelt
gen genera genii gens gent gentile gestate getup gibber gibe gibed gibes giblet gilts
gimlet gingko gird girt girts gismo givens gladden gladder glibber glibly globing
globule glop gloving gluey glumly gnarl gnawn gneiss gnomish goad goaded goads gob gobs
gofer goiter goitre golds golfed gonad gonads goner gonk gonzo goodby gorp gorps goth
gotta gouger gouty gov grackle grafter grannie grapnel graven gravest grayer graying
grayish grep greyish grippe grog groins grok groping groupie grue grues guano guesser
guff guilder gulley gunboat gunfire gunk gunshot gusher gushy gusset guts gybe gybed gyp
gyrate hackle haft hafts hag hags hah hake hakes halberd hale haler hales haling haloing
halon hank hankie hanks hansom hardily hared harelip haring harken harking harks harming
harping harpy hart hashing hasp hasps hassock hateful hath hatting hauler haves haw
hawed hawked hawker haws hawser hayed hearer hearse heeding heeds heeled hefts heh
heifer heist helms helot hepatic hereof heresy hereto hernia hes hest hew hewed hewer
hews hick hicks hided hie hied hieing hies hilts hims hing hings hipper hirsute hither
hitter hmm hoagy hoarser hoaxer hoaxing hob hobo hobs hoc hocks hod hods hoed hogan
hogans hokey holp holster homed homer homers homie homier homies homily homy hooch hooey
hoofed hookey hooky hootch hooter hording horsey horsier horsing hos hosing hospice
hostage hostile hove howler hows hrs hubby hued huffs huger huh humbler humeri humidor
hummock hurdler hurler huskily husking hustler hwy hydrae hying hypo iamb ibid icecap
ides idled idler idlest idolize ids idyl idyls ifs ignoble ignobly iii ikon ikons ilk
ilks imbed imbue imbuing immure impair impale impanel impel impels impend impurer impute
inaner inapt inced incrust incs indue inertly infidel ingot inhere inject inking inmost
insane insaner inseam inshore insofar instal intagli intel inter interj inters inure
iodize ipecac irately irk irks ism isms isobar isthmi its ivies jags jailer jailor
jeering jetsam jib jibs jigsawn jinn jocund junco junta juster kaput karat keeling keg
kens keratin keto khan khans kidder kidnap kilning kilter kin kinda kipper kismet kisser
kith kitschy kludge kluge kluged knacker knitter knob knobs koan kopeck kopek krone
lackey lactic lacunae laddie lade laded lades lading lads laity lam lama lamas lambent
lambing lamed lamely lamer lames laming lams lancer lancet lancing languid lanker
lapsing lapwing larceny larch larded larder larding largo lariat lase lased lases
lashing lasing lassie lat lath lathing laths lats lauding lauds laxer laze lazes lazies
lazing lazying lbs lea leach leaden leafs leaner leas leaven leering lees lefter leftie
leftism leftist lefts legate leggin leggy legman lei leis lemma lemmas leper lepers
leprosy lept lesbian lesion lethal letup levee levying lexer liaise lib libel libido
licit lief liefer liege lien liens lifer lignite liker lilts limed liming limn limns
limper limpet limply limy linage linden linker linnet lintel lipread liras lire lisle
lissom lissome lite lither littler llano loader loafs lob lobed lobs loci loco locus
lode lodes loge logoff loll loofah looney loons loony looter looting lop loped lopes
loping lopped lops lorded lording lorn loth lotto lousy louts louver lowing lowish lox
loyaler luau luaus lubber lube lubed lubes lucre lunacy lunatic lupin lupus lures
luridly lurker lusher lustre lvi lxi macabre maced machete macho macron madmen madras
mads maggot mailed maimed malaise manacle manful mange mangler mangy mansard manse
manumit manure marcher maria mars mart marts martyr masc masher masonic masque massage
masseur mastoid mated mating matins matron matt matting matts maturer matzo matzoh
mauled mauling maunder maven mavin maws maxed maxing maybes mayoral mead mealy meanly
measly med medulla meg megaton megs meh meld melded melding menage mender menial meowing
meres merman mes mescal meshing messiah messily mestizo meta mete meted metes meting
mewl mews mho mica micra micron middy midge midyear mien miens miff mil miler milers
milker milksop millage mils mimed minim minima minuter minx mired miring miscall miscue
misdo misdone mislay misplay missal missile mistily mistype mocker modish mods modulo
moire moires moister moistly molder moll mollusc molt monger mongrel monied mooch
moocher mooned moot moots moped mordant morns moronic mortal mortice mos mosey mosque
mot mote motes motile mots mottle mouser mousey mousing mpg mph mu muff muffle muggle
mulish mullah mulled mullet mung mungs muscat mushing musket muslin mussing mussy muster
mutable muter mutt myna mynah mynas nab nabs nacre nah naiad naiver nape napes nappy
nary nascent nautili nave naves nay nays nearer neath nebulae nebular nee neuter newsman
nib nibs nicety nickle nigh nightie nighty nimbi nipper nippier nipping nit nite niter
nites nits nitwit nix nixes nodular noel noels noes noggin noised noisome nonce noncom
nonuser nos nosed nosegay nosey nosh nostrum nous novae nowise nth nub nubile nubs
nuclei nuke nuked nukes nuncio nuptial nus nutmeat nutria oaf oafish oafs oared oaring
oarsman oaten obese obi obit obits oblate obtrude obverse occult ocher ochre octal
octets octopi ocular odder odium offal offed oft ogle ogled ogling ohm ohms oho oilskin
oinks okaying oleo onrush onus ooh ope oped operand opiate opine optima orated orates
orc ordinal ordure organdy ormolu ort orts osier osmotic otiose ouster outed outlaid
outplay outsell outstay outwear outwore ovary overact overate overawe overeat overtax
ovule ovum owlet owlish oxymora padre paean paged pah palaver pallid palling palls
palmier palming palmist palmy palpate palsy pander pantie pap papal paps parboil parolee
pars parsec pas paschal pasha passel pastie pate pates patinae patine patsy patted
pauper pct peahen peal pease peccary pecs pectin pedant pedlar pekoe pelagic pelvic pend
pended pends penlite pennon penury peon peons peps pepsin percale perfidy perjure
perking perming permute pertly perusal pervade peseta petard peters petiole petrel pewee
pewees peyote phage phasing phi phial philter phloem phonic phyla phylum pica picker
piebald piffle piker piking pilaff pilaw pimento pings pinkeye pinnate pinup pis pistil
pistol pithily piton pitons pkg placer placket plague plaice plait plaits planing platen
platypi plaudit playact pled plenary pliancy plied plodder plover plumper plusher plushy
pock podia poesy pogrom poi pokey poking polemic poling polio polity pols polyp pomade
pommel pone pones poniard pooh pooling porcine pored poring portage porting poser posher
posit poss posse potable potash potful potshot potting potty poverty poxes prancer prate
prattle prefab prefect prelate prenup prepay prevue preying pricy priding prig prigs
primacy prissy prithee privet privy prof profane profs profuse prorate prosody prosy
prude psi psych psycho pub pubs puckish pud pullet pulping pulsing pummel pumper punker
punster punter pupa pupal purged purism purl purling purls purpler purport purser pus
pusher puss pustule putsch pwn pyre pyres qua quarto ques quine quire raceme racial
racily racism racist racking racoon radii raffia rafted raga ragas raging raglan ragout
ragweed rah raiment rakish ramify rancid ranker ransack ranter rapider rared rarefy
rares raring rasher rattan ratting rattler rattrap ratty ravage raving ravish rawer
razed reals reamed reamer rearm recant recopy recta rectal redcap redoing redoubt
redound redrawn redrew reefed reefer reefing reeve reeved reeves reeving reffing refile
refract regalia regally regime reis relaid remand remoter rend rending rends rennet
reread respell restive restudy retch retinae retinue retrod reunify revile reviler
revving rhea rheas rheum rho rhodium rhos ribald riced rices rick ricks ricksha ridding
ridged ridging rifer riffed riffle rifted riling rill rime rimed rimes riming ringlet
ripely riper ripper ripsaw riser riven roan robed robing roebuck roguery roil roils
roister roman rood roods roomed roomer rooter roseate rosin rostra rostrum rote routs
rove roved roves rowel rower rpm rps rube rubella rubes rue rued rues ruff ruing runic
runnel runt runts rusk russet rustler rut ruts sabre sac sachem sackful sacking sacs
sager sagging sago sahib saith saki salable saliva salver salving sames sampan sancta
sanctum sandhog sandmen sanely saps sarape sarcoma saree sashay sassing satanic satay
sated sateen sating satiny satrap satyr sauced savant scab scabby scad scalene scalper
scammer scat scats scherzi scherzo schist schlock schmalz schrod schtick schwa scion
sconce scotch scourge scow scrip scrod scrooge scud scull scupper scurf scurfy seaming
seamy seaward seaway secede seclude secrete secs securer seduce seducer seemly seeping
segue semis senile senna sensual sepal septa septic septum sera serape seraph sere serer
serfdom serge servile servo severer sewage sexism sexist sextant sextet sexton shad shah
shalt shamble shammy shandy sharia shaykh shebang sheik shekel sheller sherd shill shim
shiner shinny shirker shlock shlocky shocker shod shodden shoeing shoon shooter shotgun
showery showmen shrift shrike shrilly shrive shrove shtick shtik shuck sibyl sic sicker
sicks sics sidle sieved sieving sifter signet silted silting silts silvan simian simper
simplex sine sired sires siring sirup sis sises sited siting sizer skeet skycap skyed
skyjack slackly slag slake slaking slammer slangy slat slave slaver slaves slaving
slavish sleaze sleazy sleeker sleekly sleety slewing slickly slier slily slob slobber
slobs sloop slough sloven slue slued slues slugger sluing slumdog slummer slur slyer
smacker smarmy smelt smidge smidgin smit smite smithy smoggy smoker smoothy smote
smudged smudgy smugger smurf snaffle snafu snaky snider snigger sniper snit snitch snits
snivel snob snooper snoot snuffer snugger snugs soberer soberly soc socking softie
sojourn sol solaria soled soli solider soling soloing sols som sombre sooth sop sophist
sops sorer sorrel sorta sos sot sots sottish sounder souping sourer souring souse
sousing soviet sower sox soya spacial spading spake spams spank sparer spay spaying
spays specie specter spinet spiraea spited splashy splay splicer sponger spoor sporing
sporran sprucer spryer spume spuming spumone squashy staidly staling stank starker stat
stater staving stead stench sterner sternum stewing stickup stigma stiller stoat stoker
stoking stoney stoning stooge storey stouter stoutly strafe strata stratum strep strew
stript striven strop studly stupefy stupid stupor sty stye styes styli suavely subhead
subjoin sublet subteen succor suckle sucrose suet sulfide sulkily sumac sumach sump
sunder sunlamp sunup sup supine supping suppler sups surety surrey surtax svelter swag
swain swank swanker sward swatter sweller swelter swig swill swine swisher syllabi sylph
sylphs synagog synod syphon syringe tabling tabu tabued tabuing tackler tad tads tallyho
tam tamable tamp tamping tampon tamps tams tangelo tankful taproom tare tared tares
taring taros tarpon tarred tarried tarry tars tarter taser tasking tat tats tattler tau
tauter tawdry tbs teabag teared teasel teaser teazel teazle teeing teensy telex telnet
temblor tempera tempi temping tempter tenon tenpin tenser tensile tensing tensor tequila
terabit terming termini termly terry terser testate testy thee thees theism theist
thence thine tho thou thriven throaty throe throes throve thug thugs thy thymi tibia
tibiae tic tics tided tiff tiffs tike tikes tilde tillage timider ting tingly tings
tipis tipple tippler tipster tireder tiro tiros tithing titmice tittle titular tix toady
tocsin toeing tog togae togas togs toiler toilet toiling toke tolling tonne tonnes tony
toots toque tor torment torpedo torpid torpor tors torsi torsion tort torte torts
torture torus tossup tost totes toughly tourney tousle towhead toyed tracery trachea
tragedy tragic trammel trauma trawl treacle treed treeing trefoil triage trice trifler
trig triply trisect triter trivet trochee tromp tron tropes troth trouper trouser troy
troys truckle trued trues truing truism tryst tsk tsp tubed tucker tumbrel tumid tun
tunny tuns turbot tureen turfing tut tuts tuxes twa twaddle twain tweedy twirler twofer
tyke tyro tyros udder ugh ulcer ulcers ulnae ulnas ult umbel umber ump umping umps unbar
unbolt unbosom unclasp unclean uncork unisex unitary unmake unman unmanly unmoral unpick
unriper unsafer unsnap unstop untruer unwiser updater upping upraise urbaner urea uric
urinal urinate urine useable usurer ute uteri uterine utes vac vaguer vainer valance
validly valise vamoose vape vaping var varlet vars vat vaulter veep veeps veld venal
venally vender venial ventral verily verity vermin versed versing vesicle vesper vestry
viand viced vii vilely viler vintner viol violent viols vireo virgin virgins virgule
virile viscera vised viva vixen vocalic voile vol vole vols wabbit wack wacko wacks
wacky wad wadding wader wadi wadis wads waging wagoner waked waldo wale waled waling wan
wane waned wangle warded warder warding warhead warlock warty waspish waster wavelet
waylaid weal weals weapon wearer wed wedder wedgie weeder weer wees weest weft welds
welkin welter welting welts wen wench wend wends wens wert wetly whacker whacky wham
wheal wheaten wheedle whence whereat whereon whet whimsey whiner whirs whist whit whits
whys wifely wigeon wight wile wiled wilful wimple winery winger winsome wiretap wist
withal wive woeful wolfram wolfs womanly womble wont woodmen woodsy wooer woof woofer
wooly worded worming wot wounder wow wowed wowing wrack wrapt wreathe wrier wright wroth
xii xis xiv xix xvi xxi xxv xxx yack yacks yaps yaw yawed yawing yawl yaws ye yea yeahs
yeas yeasty yens yeoman yep yeps yeshiva yest yew yews yips yock yocks yodeler yogin
yoked yokel yoking yon yous yowls yrs yuk yuks yule yum yup yups zealot zed zens zeroing
zeroth zing zinger zit zits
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
