/*
 * Checks how CouplingParametersBinder builds the coupling settings, above all its list of
 * subdomains, from a JSON document and the data files it names. Keys take effect in document
 * order: the law keys change the first subdomain of the list as it stands, and a list that comes
 * later replaces it. File names are resolved against the input file's path, so tests that read
 * tables first write an input file into a scratch directory. The remaining tests fix the failure
 * texts for keys, keywords, file shapes and repeated voltages, and the units stored with
 * temperature tables.
 */
#include "input/json/CouplingParametersBinder.h"

#include "InputFilesTestSupport.h"

#include <gtest/gtest.h>

using inputfilestest::failureOf;
using inputfilestest::object;
using inputfilestest::ScratchDirectory;
using Law = input::ElectricCouplingLaw;

namespace {

// The two required top-level keys. The text has no braces and no trailing comma, so the tests can
// append further members to it.
const std::string head = R"("method": "full-newton",
    "convergenceParameters": {"type": "relative-residual", "norm": "L2", "tolerance": 1e-8, "maxIterations": 50})";
// One complete member without a leading comma, so each use has to supply the comma itself. In SI
// units it stands for 2 S/m and 1e-7 m.
const std::string ohm = R"("ohmParameters": {"conductivity": {"value": 2, "unit": "S/m"},
                                            "stackThickness": {"value": 100, "unit": "nm"}})";
const std::string diodeSubdomain = R"({"subdomainName": "a", "electricCouplingLaw": "diode-model"})";

// Parses the required keys plus the given members, which must be empty or start with a comma. The
// input file is just a path here: its content is not taken from disk, as the document comes from
// the text.
input::CouplingParameters readIn(const boost::filesystem::path& inputFile, const std::string& members)
{
    return input::json::CouplingParametersBinder(inputFile).parse(object("{" + head + members + "}"));
}

// Reduces the list to its names in stored order, so that one comparison checks count, order and
// spelling. The ASSERT_EQ calls on it also guard the indexing that follows them.
std::vector<std::string> names(const input::CouplingParameters& c)
{
    std::vector<std::string> result;
    for (const auto& s : c.subdomainCouplingParameters)
        result.push_back(s.subdomainName);
    return result;
}

// Builds one record for a current-voltage file. It serves both as an element of the top-level
// array and as the object inside a subdomain. The file name goes into the JSON unescaped, so it
// must not contain quotes or backslashes.
std::string jvRecord(const std::string& material, const std::string& file)
{
    return R"({"materialName": ")" + material + R"(", "localJVFile": ")" + file +
           R"(", "jUnit": "mA/cm^2", "vUnit": "V"})";
}

} // namespace

TEST(CouplingParametersBinder, LawKeysActOnTheSubdomainListAsItStandsInDocumentOrder)
{
    // A bare relative name is enough, because no document in this test refers to a data file.
    const boost::filesystem::path input = "input.json";
    const auto minimal = readIn(input, "");
    EXPECT_EQ(minimal.method, input::CouplingMethod::FullNewton);
    EXPECT_EQ(minimal.convergenceParameters.maxIterations, 50u);
    // Without a list in the document there is still one subdomain, 'electrode', with no law. It is
    // what the law keys write into in the next case.
    ASSERT_EQ(names(minimal), std::vector<std::string>{"electrode"});
    EXPECT_EQ(minimal.subdomainCouplingParameters[0].electricCouplingLaw, Law::None);

    const auto onDefault = readIn(input, R"(, "sourceTerm": "ohm", )" + ohm);
    ASSERT_EQ(names(onDefault), std::vector<std::string>{"electrode"});
    EXPECT_EQ(onDefault.subdomainCouplingParameters[0].electricCouplingLaw, Law::Ohm);
    // 100 nm is 1e-7 m: the quantity keeps its unit and converts when the SI value is asked for.
    EXPECT_DOUBLE_EQ(onDefault.subdomainCouplingParameters[0].ohmParameters.stackThickness.getValueSI(), 1e-7);

    // written last, the list drops what the law keys put into the default subdomain
    const auto listLast = readIn(input, R"(, "sourceTerm": "ohm", )" + ohm + R"(, "subdomainCouplingParameters": [)" +
                                            diodeSubdomain + "]");
    ASSERT_EQ(names(listLast), std::vector<std::string>{"a"});
    EXPECT_EQ(listLast.subdomainCouplingParameters[0].electricCouplingLaw, Law::DiodeModel);
    // A conductivity of 0 instead of 2 shows that nothing from the dropped default subdomain was
    // carried over to 'a'.
    EXPECT_EQ(listLast.subdomainCouplingParameters[0].ohmParameters.conductivity.getValueSI(), 0.0);

    // written first, the law keys change its first subdomain
    const auto listFirst =
        readIn(input, R"(, "subdomainCouplingParameters": [)" + diodeSubdomain +
                          R"(, {"subdomainName": "A", "electricCouplingLaw": "ohm"}], "sourceTerm": "ohm", )" + ohm);
    // 'a' and 'A' count as two subdomains, so names are compared with case. The duplicate check
    // would otherwise refuse this list.
    ASSERT_EQ(names(listFirst), (std::vector<std::string>{"a", "A"}));
    // The first entry was written with the diode model; the later sourceTerm overrides its law,
    // and ohmParameters fills in the conductivity of the same entry.
    EXPECT_EQ(listFirst.subdomainCouplingParameters[0].electricCouplingLaw, Law::Ohm);
    EXPECT_DOUBLE_EQ(listFirst.subdomainCouplingParameters[0].ohmParameters.conductivity.getValueSI(), 2.0);

    // Gives parameter blocks for laws other than the chosen math-expression. They are read and
    // stored all the same, so a block does not have to match the law.
    const auto full = readIn(input, R"(, "subdomainCouplingParameters": [{"subdomainName": "cell",
        "electricCouplingLaw": "math-expression", "thermalCouplingLaw": "joule-heating-only-oled",
        "mottGurneyParameters": {"relativePermittivity": 3, "stackMobility": {"value": 1e-8, "unit": "m^2/Vs"},
                                 "stackThickness": {"value": 1, "unit": "um"}},
        "diodeModelParameters": {"idealityFactor": 1.5, "darkSaturationCurrent": {"value": 1e-9, "unit": "A/m^2"},
            "shortCircuitCurrent": {"value": 100, "unit": "A/m^2"}, "parallelConductivity": {"value": 1e-3, "unit": "S/m^2"},
            "temperature": {"value": 300, "unit": "K"}},
        "mathExprParameters": {"mathExpression": "u*k", "potentialParamName": "u", "parameters": []}}])");
    // A reference into the vector held by full, valid as long as full lives and its list is not
    // changed.
    const auto& cell = full.subdomainCouplingParameters.at(0);
    EXPECT_EQ(cell.thermalCouplingLaw, input::ThermalCouplingLaw::JouleHeatingOnlyOled);
    EXPECT_EQ(cell.mottGurneyParameters.relativePermittivity, 3.0);
    EXPECT_DOUBLE_EQ(cell.mottGurneyParameters.stackThickness.getValueSI(), 1e-6);
    EXPECT_EQ(cell.diodeModelParameters.idealityFactor, 1.5);
    EXPECT_DOUBLE_EQ(cell.diodeModelParameters.shortCircuitCurrent.getValueSI(), 100.0);
    EXPECT_EQ(cell.mathExprParameters.mathExpression, "u*k");
    EXPECT_TRUE(cell.mathExprParameters.parameters.empty());
}

TEST(CouplingParametersBinder, RefusesBadKeysKeywordsAndSubdomainLists)
{
    const std::string empty = R"(, "subdomainCouplingParameters": [])";
    // Shared end of the messages for law keys that find no subdomain. It says 'before it' because
    // only a list already read at that point counts.
    const std::string noTarget = "the list 'subdomainCouplingParameters' before it is empty";
    // These rows are complete documents, so that the first can leave out even the required keys.
    // In the row with 'area', substr drops the closing brace of ohm so that another member fits
    // inside the object. The mottGurneyParameters row with "3" as text is a kind error and hence a
    // runtime_error without an object line, unlike the others.
    const struct {
        std::string document;
        std::string failure;
    } cases[] = {
        {"{}", "invalid_argument: missing object 'convergenceParameters'"},
        {"{" + head + R"(, "law": 1})",
         "invalid_argument: unknown variable 'law', expected { convergenceParameters diodeModelParameters "
         "localJVFileParameters method mottGurneyParameters ohmParameters sourceTerm subdomainCouplingParameters }"},
        {"{" + head + R"(, "sourceTerm": "piccard"})",
         "invalid_argument: invalid 'sourceTerm' object\ninvalid 'electric source term' instance (piccard), valid "
         "instances are { altazin-oled altazin-opv diode-model lanz-sipv local-jv-file local-temp-jv-file "
         "math-expression mott-gurney mott-gurney-arrhenius none ohm }"},
        {"{" + head + R"(, "subdomainCouplingParameters": [)" + diodeSubdomain + ", " + diodeSubdomain + "]}",
         "invalid_argument: invalid 'subdomainCouplingParameters' object\nDuplicate subdomain name in electric "
         "coupling laws: a"},
        {"{" + head + R"(, "subdomainCouplingParameters": [{"subdomainName": "a", "electricCouplingLaw": "diode"}]})",
         "invalid_argument: invalid 'subdomainCouplingParameters' object\ninvalid 'electricCouplingLaw' object\n"
         "invalid 'electric coupling law' instance (diode), valid instances are { altazin-oled altazin-opv diode-model "
         "lanz-sipv local-jv-file local-temp-jv-file math-expression mott-gurney mott-gurney-arrhenius none ohm }"},
        {"{" + head + R"(, "subdomainCouplingParameters": [{"subdomainName": "a", "law": 1}]})",
         "invalid_argument: invalid 'subdomainCouplingParameters' object\nunknown variable 'law', expected { "
         "currentEfficiency diodeModelParameters electricCouplingLaw jouleHeatingParameters localJVFileParameters "
         "localTempJVFileParameters mathExprParameters mottGurneyParameters ohmParameters subdomainName "
         "thermalCouplingLaw thermalToElectricCouplingParameters }"},
        {"{" + head + R"(, "subdomainCouplingParameters": [{"subdomainName": "a"}]})",
         "invalid_argument: invalid 'subdomainCouplingParameters' object\nmissing object 'electricCouplingLaw'"},
        {"{" + head + R"(, "mottGurneyParameters": {"relativePermittivity": "3"}})",
         "runtime_error: get_value< real > called on string Value"},
        {"{" + head + R"(, "diodeModelParameters": {"idealityFactor": 1}})",
         "invalid_argument: invalid 'diodeModelParameters' object\nmissing object 'darkSaturationCurrent'"},
        {"{" + head + R"(, )" + ohm.substr(0, ohm.size() - 1) + R"(, "area": 1}})",
         "invalid_argument: invalid 'ohmParameters' object\nunknown variable 'area', expected { conductivity "
         "stackThickness }"},
        // law keys after an empty list have no subdomain to write into
        {"{" + head + empty + R"(, "sourceTerm": "ohm"})",
         "invalid_argument: invalid 'sourceTerm' object\nno subdomain for 'sourceTerm': " + noTarget},
        {"{" + head + empty + ", " + ohm + "}",
         "invalid_argument: invalid 'ohmParameters' object\nno subdomain for 'ohmParameters': " + noTarget},
        {"{" + head + empty + R"(, "mottGurneyParameters": {"relativePermittivity": 3,
            "stackMobility": {"value": 1, "unit": "m^2/Vs"}, "stackThickness": {"value": 1, "unit": "nm"}}})",
         "invalid_argument: invalid 'mottGurneyParameters' object\nno subdomain for 'mottGurneyParameters': " +
             noTarget},
        {"{" + head + empty + R"(, "diodeModelParameters": {"idealityFactor": 1,
            "darkSaturationCurrent": {"value": 1, "unit": "A/m^2"}, "shortCircuitCurrent": {"value": 1, "unit": "A/m^2"},
            "parallelConductivity": {"value": 1, "unit": "S/m^2"}, "temperature": {"value": 300, "unit": "K"}}})",
         "invalid_argument: invalid 'diodeModelParameters' object\nno subdomain for 'diodeModelParameters': " +
             noTarget},
    };
    // The binder is called directly, since readIn would put the required keys in front of
    // documents that already have them.
    for (const auto& c : cases)
        EXPECT_EQ(failureOf([&] { input::json::CouplingParametersBinder("input.json").parse(object(c.document)); }),
                  c.failure)
            << c.document;
    // an empty list alone is no error: the validation judges the laws
    EXPECT_TRUE(readIn("input.json", empty).subdomainCouplingParameters.empty());
}

TEST(CouplingParametersBinder, JVFilesAreReadRelativeToTheInputFileAndAttachedByName)
{
    ScratchDirectory dir;
    // The file has to lie in the scratch directory, because its folder is the base for the
    // relative names below. Its own content is not used.
    const auto input = dir.write("input.json", "{}");
    // The rows are out of order on purpose: voltages 0.5, 0, 1 must come back as 0, 0.5, 1, with
    // current and luminance moved along. The second file uses semicolons and has two columns.
    dir.write("curves/jv.csv", "0.5,20,300\n0,-10,0\n1,40,900\n");
    dir.write("second.csv", "0;1\n1;2\n");
    // Three records cover three ways to attach a table: 'electrode' matches the default subdomain,
    // the first 'cell' matches none and so adds one, and the second 'cell' finds the one just
    // added. The last also gives its file by absolute path.
    const auto coupling = readIn(input, R"(, "localJVFileParameters": [)" + jvRecord("electrode", "curves/jv.csv") +
                                            ", " + jvRecord("cell", "second.csv") + ", " +
                                            jvRecord("cell", (dir.path / "curves/jv.csv").string()) + "]");
    ASSERT_EQ(names(coupling), (std::vector<std::string>{"electrode", "cell"}));
    const auto& electrode = coupling.subdomainCouplingParameters[0];
    EXPECT_EQ(electrode.electricCouplingLaw, Law::None); // attached, law unchanged
    const auto& jv = electrode.localJVFileParameters;
    // The stored name is the resolved path, not the relative one from the document.
    EXPECT_EQ(jv.localJVFile, (dir.path / "curves/jv.csv").string());
    EXPECT_EQ(jv.voltageValues, (std::vector<double>{0, 0.5, 1}));
    EXPECT_EQ(jv.currentDensityValues, (std::vector<double>{-10, 20, 40}));
    EXPECT_EQ(jv.luminanceValues, (std::vector<double>{0, 300, 900}));
    EXPECT_EQ(jv.jUnit, "mA/cm^2");
    EXPECT_EQ(jv.lUnit, "");
    const auto& cell = coupling.subdomainCouplingParameters[1];
    // A subdomain created for a record gets the file law at once, in contrast to the existing
    // 'electrode', whose law stayed None.
    EXPECT_EQ(cell.electricCouplingLaw, Law::LocalJvFile);
    // the second record of the same material replaces the first
    EXPECT_EQ(cell.localJVFileParameters.voltageValues, (std::vector<double>{0, 0.5, 1}));

    // The same kind of record, now placed inside a subdomain. Its file name is resolved against
    // the input file as well.
    const auto twoColumns = readIn(input, R"(, "subdomainCouplingParameters": [{"subdomainName": "s",
        "electricCouplingLaw": "local-jv-file", "localJVFileParameters": )" +
                                              jvRecord("s", "second.csv") + "}]");
    // Luminance is optional: a file with two columns is accepted and leaves the vector empty.
    EXPECT_TRUE(twoColumns.subdomainCouplingParameters[0].localJVFileParameters.luminanceValues.empty());
}

TEST(CouplingParametersBinder, BadJVFilesFailTheWholeCoupling)
{
    ScratchDirectory dir;
    const auto input = dir.write("input.json", "{}");
    // Each file breaks one rule: too few or too many columns, a row that is too short, or text in
    // place of a number. two.csv would pass as a plain current-voltage table and is wrong only as
    // a temperature table, which needs three columns.
    dir.write("one.csv", "1\n2\n");
    dir.write("four.csv", "1,2,3,4\n");
    dir.write("unequal.csv", "1,2\n3\n");
    // Voltage and current are complete in all three rows; just the luminance of the middle row is
    // missing.
    dir.write("shortlum.csv", "0,1,5\n1,2\n2,3,7\n");
    dir.write("text.csv", "1,a\n");
    dir.write("two.csv", "300,1\n");
    dir.write("unequal3.csv", "300,1,2\n310,1\n");
    // A plain table is read while its 'localJVFile' key is being handled, so file errors carry a
    // line for that key too.
    const std::string top = "invalid_argument: invalid 'localJVFileParameters' object\ninvalid 'localJVFile' object\n";
    const auto topLevel = [](const std::string& file) {
        return R"(, "localJVFileParameters": [)" + jvRecord("electrode", file) + "]";
    };
    // Makes a subdomain with a temperature table, varying only the file and its type. The other
    // keys are valid, so that a failure comes from one of those two.
    const auto tempTable = [](const std::string& file, const std::string& type) {
        return R"(, "subdomainCouplingParameters": [{"subdomainName": "s", "electricCouplingLaw": "local-temp-jv-file",
            "localTempJVFileParameters": {"jUnit": "A/m^2", "vUnit": "V", "tempUnit": "K",
            "fixedTemperature": {"value": 300, "unit": "K"}, "measuredCellArea": {"value": 1, "unit": "cm^2"},
            "importedJVTFileType": ")" +
               type + R"(", "localTempJVFileName": ")" + file + R"("}}])";
    };
    // Stops one level earlier than top, because the table is read once the whole object is known
    // and no single key is active any more.
    const std::string temp = "invalid_argument: invalid 'subdomainCouplingParameters' object\n"
                             "invalid 'localTempJVFileParameters' object\n";
    // Even a record nested in thermalToElectricCouplingParameters has its file opened: dark.csv is
    // not written, and the failure is reported through all its levels. The three temperature file
    // types report a missing file with a text of their own. An unknown type fails on the keyword,
    // before any file is looked at.
    const struct {
        std::string members;
        std::string failure;
    } cases[] = {
        {topLevel("none.csv"), top + "Could not open CSV file"},
        {topLevel("one.csv"), top + "CSV file must have two or three columns"},
        {topLevel("four.csv"), top + "CSV file must have two or three columns"},
        {topLevel("unequal.csv"), top + "Not equal amount of values in columns of CSV file"},
        // a luminance column of another length is refused too
        {topLevel("shortlum.csv"), top + "Not equal amount of values in columns of CSV file"},
        {topLevel("text.csv"), top + "Error while parsing CSV file - line 1 of " + (dir.path / "text.csv").string() +
                                   ": 'a' is not a finite number (the table has numbers only, no header line)"},
        {R"(, "subdomainCouplingParameters": [{"subdomainName": "s", "electricCouplingLaw": "ohm",
            "thermalToElectricCouplingParameters": {"activationEnergy": {"value": 0.1, "unit": "eV"},
            "measurementTemperature": {"value": 300, "unit": "K"},
            "localJVFileParametersDark": )" +
             jvRecord("s", "dark.csv") + "}}]",
         "invalid_argument: invalid 'subdomainCouplingParameters' object\ninvalid "
         "'thermalToElectricCouplingParameters' "
         "object\ninvalid 'localJVFileParametersDark' object\ninvalid 'localJVFile' object\nCould not open CSV file"},
        // the temperature table is read after its keys: no line for the file name key
        {tempTable("two.csv", "CSV"), temp + "CSV file must have three columns"},
        {tempTable("unequal3.csv", "CSV"), temp + "Not equal amount of values in columns of CSV file"},
        {tempTable("none.csv", "CSV"), temp + "Could not open CSV file"},
        {tempTable("none.dat", "dulemKeyFigures"), temp + "Could not open DULEM file"},
        {tempTable("none.dat", "torvikElectricFigures"), temp + "Could not open TORVIK file"},
        {tempTable("two.csv", "dulem"),
         temp + "invalid 'importedJVTFileType' object\ninvalid 'imported JVT file type' instance (dulem), valid "
                "instances are { CSV dulemKeyFigures torvikElectricFigures }"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failureOf([&] { readIn(input, c.members); }), c.failure) << c.members;

    // A voltage given twice at one temperature would give the spline an interval of width zero.
    dir.write("dupjv.csv", "0,1\n0.5,2\n1,4\n0.5,3\n");
    dir.write("dupjvt.csv", "300,0.1,1\n310,0.1,2\n300,0.2,3\n300,0.1,4\n310,0.2,5\n");
    dir.write("dupdulem.dat", "# Column 1: 300 K, Device voltage (V)\n# Column 2: 300 K, Device current (mA/cm2)\n"
                              "0.1 1\n0.2 2\n\n0.1 3\n");
    // 0.1 and 0.1e0 are the same number, so the check must compare parsed values and not their
    // text. The row at 300 K does not clash with them.
    dir.write("duptorvik.dat", "#\tTemp(K)\tvoltage(V)\tJmean(mA/cm^2)\n300 0.1 1\n310 0.1 2\n310 0.1e0 3\n");
    // Builds the quoted full path and the words before the line number, the form in which these
    // errors point at a place in a file.
    const auto at = [&](const std::string& file) { return "\"" + (dir.path / file).string() + "\", line "; };
    // In a plain table the voltage alone must be unique; in a temperature table it is the pair of
    // temperature and voltage, and the message then names both.
    const struct {
        std::string members;
        std::string failure;
    } repeated[] = {
        {topLevel("dupjv.csv"), top + at("dupjv.csv") + "4: voltage 0.5 given again (first at line 2)"},
        {tempTable("dupjvt.csv", "CSV"),
         temp + at("dupjvt.csv") + "4: voltage 0.1 given again at temperature 300 (first at line 1)"},
        {tempTable("dupdulem.dat", "dulemKeyFigures"),
         temp + at("dupdulem.dat") + "6: voltage 0.1 given again at temperature 300 (first at line 3)"},
        {tempTable("duptorvik.dat", "torvikElectricFigures"),
         temp + at("duptorvik.dat") + "4: voltage 0.1 given again at temperature 310 (first at line 3)"},
    };
    for (const auto& c : repeated)
        EXPECT_EQ(failureOf([&] { readIn(input, c.members); }), c.failure) << c.members;
}

TEST(CouplingParametersBinder, TemperatureTablesTakeTheirUnitsFromDulemAndTorvikFiles)
{
    ScratchDirectory dir;
    const auto input = dir.write("input.json", "{}");
    // The rows are written with the higher temperature first, to show that the table is sorted
    // when read.
    dir.write("jvt.csv", "310,0.2,3.5\n300,0.1,2.5\n");
    // Reads one temperature table with units that differ on purpose from those of the measurement
    // files: degC, A/m^2 and mV. A unit taken from the file can then be told apart from one left
    // over from the input.
    const auto read = [&](const std::string& file, const std::string& type) {
        const auto coupling = readIn(input, R"(, "subdomainCouplingParameters": [{"subdomainName": "s",
            "electricCouplingLaw": "local-temp-jv-file", "localTempJVFileParameters": {
            "localTempJVFileName": ")" + file + R"(", "importedJVTFileType": ")" +
                                                type + R"(",
            "measuredCellArea": {"value": 1, "unit": "cm^2"}, "fixedTemperature": {"value": 300, "unit": "K"},
            "tempUnit": "degC", "jUnit": "A/m^2", "vUnit": "mV", "lUnit": "cd/m^2"}}])");
        // The lambda's return type is deduced without a reference, so the parameters are copied
        // out before the local coupling is destroyed.
        return coupling.subdomainCouplingParameters.at(0).localTempJVFileParameters;
    };
    const auto csv = read("jvt.csv", "CSV");
    EXPECT_EQ(csv.localTempJVFileName, (dir.path / "jvt.csv").string());
    EXPECT_EQ(csv.temperatureValues, (std::vector<double>{300, 310}));
    // The currents must have moved with their temperatures: 2.5 was written in the second row,
    // next to 300.
    EXPECT_EQ(csv.currentDensityValues, (std::vector<double>{2.5, 3.5}));
    EXPECT_EQ(csv.tempUnit, "degC"); // the input's units stay for CSV
    // 1 cm^2 is 1e-4 m^2.
    EXPECT_DOUBLE_EQ(csv.measuredCellArea.getValueSI(), 1e-4);

    // The build has to define this macro as a string. The names made from it are handed in as they
    // are, without copying the files into the scratch directory.
    const std::string data = VANTO_TEST_DATA_DIR;
    const auto dulem = read(data + "/dulem_two_temps.dat", "dulemKeyFigures");
    EXPECT_EQ(dulem.importedJVTFileType, input::ImportedJVTFileType::DulemKeyFigures);
    // The table holds one temperature for each data point, so 5 counts points, not distinct
    // temperatures.
    EXPECT_EQ(dulem.temperatureValues.size(), 5u);
    // The input asked for degC, mV and A/m^2; for this file type those are overwritten.
    EXPECT_EQ(dulem.tempUnit, "K");
    EXPECT_EQ(dulem.vUnit, "V");
    EXPECT_EQ(dulem.jUnit, "mA/cm^2");
    EXPECT_EQ(dulem.lUnit, "cd/m^2");

    const auto torvik = read(data + "/torvik.dat", "torvikElectricFigures");
    // The columns run in parallel, one entry per point, so their lengths must agree whatever the
    // file holds.
    EXPECT_EQ(torvik.temperatureValues.size(), torvik.currentDensityValues.size());
    EXPECT_EQ(torvik.tempUnit, "K");
    EXPECT_EQ(torvik.jUnit, "mA/cm^2");
}
