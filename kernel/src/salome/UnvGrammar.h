/*
 * Turns the text of a .unv mesh file into lists of nodes, elements and named groups. Small rules
 * for fields build up to records and then to sections, and the top rule copies the results of
 * three sections into one UnvResult. Two operators steer the control flow: a mismatch after >>
 * merely makes the rule fail, so a loop or an optional part can end there, while a mismatch after
 * > throws qi::expectation_failure. Labels and tags are passed on as read, and no rule compares
 * them with each other.
 */
#pragma once

#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

#include <boost/phoenix/bind/bind_function.hpp>
#include <boost/phoenix/bind/bind_member_variable.hpp>
#include <boost/phoenix/operator.hpp>
#include <boost/phoenix/stl/container.hpp>
#include <boost/spirit/include/qi.hpp>
#include <boost/spirit/include/support_line_pos_iterator.hpp>
#include <boost/spirit/include/support_multi_pass.hpp>
#include <boost/spirit/repository/include/qi_iter_pos.hpp>

#include "salome/SalomeMeshData.h"

namespace salome {

using UnvStreamIterator = boost::spirit::multi_pass<std::istreambuf_iterator<char>>;
using UnvIterator = boost::spirit::line_pos_iterator<UnvStreamIterator>;
using UnvSkipper = boost::spirit::ascii::blank_type;

// Elements keep the order of the file, line elements first. The groups stay empty when the text
// has no dataset 2467.
struct UnvResult {
    std::vector<SalomeMeshData::Node> nodes;
    std::vector<SalomeMeshData::Element> elements;
    std::vector<SalomeMeshData::Condition> groups;
};

// The .unv text the kernel reads: datasets 164, 2420, 2411, 2412 and optionally
// 2467, in that order. Line feeds are items of the grammar; only blanks are skipped.
class UnvGrammar : public boost::spirit::qi::grammar<UnvIterator, UnvResult(), UnvSkipper> {
public:
    using Result = UnvResult;

    UnvGrammar() : UnvGrammar::base_type(unv, "unv format")
    {
        namespace qi = boost::spirit::qi;
        namespace phx = boost::phoenix;
        using boost::spirit::repository::qi::iter_pos;
        using qi::_1;
        using qi::_a;
        using qi::_r1;
        using qi::_r2;
        using qi::_val;
        using Data = SalomeMeshData;

        // A carriage return before the line feed belongs to the line end, so files
        // written on Windows read like the others.
        lineEnd = qi::lit("\r\n") | qi::lit('\n');
        // Consumes no text, so it can lead a record and note its line before the label is read.
        currentLine = iter_pos[_val = phx::bind(&UnvGrammar::lineOf, _1)];

        // Once -1 has matched, the line end is compulsory. Records start with an unsigned number,
        // which cannot match the minus sign, so each record loop stops at the delimiter without
        // looking ahead.
        sectionDelimiter = qi::int_(-1) > lineEnd;
        // The wanted dataset number comes in as the parameter. Another number is a plain mismatch
        // here, which is what lets the last section be absent.
        sectionIdentifier = qi::uint_(_r1) > lineEnd;

        // The skipper does not pass line feeds, so a +double_ takes the numbers of one line and no
        // more.
        unitsSection = (sectionDelimiter >> sectionIdentifier(164u)) > qi::uint_ > qi::lit("SI: Meter (newton)") >
                       qi::uint_ > (lineEnd >> +qi::double_) > (lineEnd >> qi::double_) > lineEnd > sectionDelimiter;

        coordinateSystemSection = (sectionDelimiter >> sectionIdentifier(2420u)) > qi::uint_(1u) > lineEnd >
                                  qi::lit("SMESH_Mesh") > (lineEnd >> +qi::uint_ >> lineEnd) >
                                  qi::lit("Global Cartesian Coordinate System") >
                                  qi::repeat(4)[lineEnd >> +qi::double_] > lineEnd > sectionDelimiter;

        pointXyz = qi::double_[phx::bind(&Data::PointXyz::x, _val) = _1] >
                   qi::double_[phx::bind(&Data::PointXyz::y, _val) = _1] >
                   qi::double_[phx::bind(&Data::PointXyz::z, _val) = _1] > lineEnd;

        // The numbers after the label are dropped, but at least one must be there. After them the
        // coordinate line is compulsory.
        node = (currentLine[phx::bind(&Data::Node::line, _val) = _1] >>
                qi::uint_[phx::bind(&Data::Node::label, _val) = _1] >> +qi::uint_) >
               (lineEnd >> pointXyz[phx::bind(&Data::Node::point, _val) = _1]);

        nodesSection =
            (sectionDelimiter >> sectionIdentifier(2411u)) > +node[phx::push_back(_val, _1)] > sectionDelimiter;

        // Reads exactly as many labels as the parameter says, all on one line. A longer list
        // throws at the line end.
        elementNodeList = qi::repeat(_r1)[qi::uint_[phx::push_back(_val, _1)]] > lineEnd;

        // A record of this kind has an extra line of three numbers between header and node list.
        // Another descriptor id fails softly at the second field, and the record is read afresh by
        // the element rule. Example: the header "5 11 2 1 7 2" gives label 5, drops 2, 1 and 7 and
        // sets _a to 2, so two node labels are read from the third line.
        lineElement = currentLine[phx::bind(&Data::Element::line, _val) = _1] >>
                      qi::uint_[phx::bind(&Data::Element::label, _val) = _1] >>
                      qi::uint_(Data::lineElementId)[phx::bind(&Data::Element::feDescriptorId, _val) = _1] >>
                      qi::repeat(3)[qi::uint_] >> qi::uint_[_a = _1] >> lineEnd >> qi::repeat(3)[qi::uint_] >>
                      lineEnd >> elementNodeList(_a)[phx::bind(&Data::Element::nodeLabels, _val) = _1];

        // Accepts any descriptor id but knows no extra line, so the line elements must all come
        // first. A two-node line element read here would find three numbers where its list of two
        // should end, and throw.
        element = currentLine[phx::bind(&Data::Element::line, _val) = _1] >>
                  qi::uint_[phx::bind(&Data::Element::label, _val) = _1] >>
                  qi::uint_[phx::bind(&Data::Element::feDescriptorId, _val) = _1] >> qi::repeat(3)[qi::uint_] >>
                  qi::uint_[_a = _1] >> lineEnd >>
                  elementNodeList(_a)[phx::bind(&Data::Element::nodeLabels, _val) = _1];

        // At least one line element and one further element are required; without either the
        // section does not match.
        elementsSection = (sectionDelimiter >> sectionIdentifier(2412u) >> +lineElement[phx::push_back(_val, _1)] >>
                           +element[phx::push_back(_val, _1)]) > sectionDelimiter;

        conditionNode = currentLine[phx::bind(&Data::ConditionIdPair::line, _val) = _1] >>
                        qi::uint_[phx::bind(&Data::ConditionIdPair::entityTypeCode, _val) = _1] >>
                        qi::uint_[phx::bind(&Data::ConditionIdPair::entityTag, _val) = _1] >> qi::uint_ >> qi::uint_;

        // Everything after the leading blanks up to the line end, trailing blanks included.
        conditionName %= qi::lexeme[+(qi::char_ - qi::lit("\r\n") - qi::lit('\n'))];

        // Entities stand two to a line, with an odd last one on a line of its own. A count of 0
        // reads no line at all.
        conditionNodeList =
            qi::repeat(
                _r1)[conditionNode[phx::push_back(_val, _1)] > conditionNode[phx::push_back(_val, _1)] > lineEnd] >>
            qi::repeat(_r2)[conditionNode[phx::push_back(_val, _1)] > lineEnd];

        // The entity count is both stored and kept in _a to size the list. A count of 5 gives 5 /
        // 2 = 2 full lines and 5 % 2 = 1 single line, which makes 2 * 2 + 1 = 5 entities.
        condition = (currentLine[phx::bind(&Data::Condition::line, _val) = _1] >>
                     qi::uint_[phx::bind(&Data::Condition::groupNumber, _val) = _1]) > qi::repeat(6)[qi::uint_] >
                    qi::uint_[phx::bind(&Data::Condition::entityCount, _val) = _1, _a = _1] > lineEnd >
                    conditionName[phx::bind(&Data::Condition::name, _val) = _1] >
                    (lineEnd >> conditionNodeList(_a / 2u, _a % 2u)[phx::bind(&Data::Condition::entities, _val) = _1]);

        conditionsSection =
            (sectionDelimiter >> sectionIdentifier(2467u)) > +condition[phx::push_back(_val, _1)] > sectionDelimiter;

        // The minus sign makes the group section optional. The end of the input is not demanded,
        // so later text stays unread and the iterator shows where parsing stopped.
        unv = unitsSection > coordinateSystemSection > nodesSection[phx::bind(&Result::nodes, _val) = _1] >
              elementsSection[phx::bind(&Result::elements, _val) = _1] >
              -conditionsSection[phx::bind(&Result::groups, _val) = _1];

        // An expectation_failure carries the name of the rule that was expected, so these names
        // can show up in error messages.
        lineEnd.name("line end");
        currentLine.name("current line");
        sectionDelimiter.name("section delimiter");
        sectionIdentifier.name("section identifier");
        unitsSection.name("units section");
        coordinateSystemSection.name("coordinate system section");
        pointXyz.name("point xyz");
        node.name("node");
        nodesSection.name("nodes section");
        elementNodeList.name("element node list");
        lineElement.name("line element");
        element.name("element");
        elementsSection.name("elements section");
        conditionNode.name("condition node");
        conditionName.name("condition name");
        conditionNodeList.name("condition node list");
        condition.name("condition");
        conditionsSection.name("conditions section");
        unv.name("unv");
    }

    // Static, so the bound call needs no grammar object. The iterator counts lines from 1.
    static std::size_t lineOf(const UnvIterator& position) { return boost::spirit::get_line(position); }

private:
    // Extra takes the locals of the rules that need them. Rules refer to each other by reference,
    // so they are members and live as long as the grammar.
    template <class Signature, class... Extra>
    using Rule = boost::spirit::qi::rule<UnvIterator, Signature, Extra..., UnvSkipper>;
    using Count = boost::spirit::qi::locals<unsigned>;

    // Has the blank skipper, so blanks before the line feed are accepted.
    boost::spirit::qi::rule<UnvIterator, UnvSkipper> lineEnd;
    boost::spirit::qi::rule<UnvIterator, std::size_t()> currentLine;

    Rule<void()> sectionDelimiter;
    Rule<void(unsigned)> sectionIdentifier;
    Rule<void()> unitsSection;
    Rule<void()> coordinateSystemSection;
    Rule<SalomeMeshData::PointXyz()> pointXyz;
    Rule<SalomeMeshData::Node()> node;
    Rule<std::vector<SalomeMeshData::Node>()> nodesSection;
    Rule<std::vector<unsigned>(unsigned)> elementNodeList;
    Rule<SalomeMeshData::Element(), Count> lineElement;
    Rule<SalomeMeshData::Element(), Count> element;
    Rule<std::vector<SalomeMeshData::Element>()> elementsSection;
    Rule<SalomeMeshData::ConditionIdPair()> conditionNode;
    // Needs at least one character: an empty or blank name line throws in the condition rule.
    Rule<std::string()> conditionName;
    Rule<std::vector<SalomeMeshData::ConditionIdPair>(unsigned, unsigned)> conditionNodeList;
    Rule<SalomeMeshData::Condition(), Count> condition;
    Rule<std::vector<SalomeMeshData::Condition>()> conditionsSection;
    Rule<Result()> unv;
};

} // namespace salome
