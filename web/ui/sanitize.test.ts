import { describe, expect, it } from "vitest";
import { ITEM_MARKUP_CLASSES, safeFontColor, sanitizeMarkup, sanitizeRichText } from "./sanitize";

describe("sanitizeMarkup", () => {
  it.each([
    // text and stray brackets
    ["plain text", "plain text"],
    ["a<b", "a&lt;b"],
    ["x < y > z", "x &lt; y &gt; z"],
    ["a & b", "a & b"],
    ["a > b", "a > b"],
    ["1 <2 and <3", "1 &lt;2 and &lt;3"],
    ["<!-- note -->", "&lt;!-- note --&gt;"],
    ["<3 hearts>", "&lt;3 hearts&gt;"],
    ["< b>", "&lt; b&gt;"],
    // allowed tags lose every attribute
    ["<b class='x'>bold</b>", "<b>bold</b>"],
    ["<br/>", "<br>"],
    ["<BR />", "<br>"],
    ["<P onclick=alert(1)>x</P>", "<p>x</p>"],
    ["<span style='background:url(x)'>s</span>", "<span>s</span>"],
    ["<ul><li>one</li></ul>", "<ul><li>one</li></ul>"],
    // tags outside every table vanish, the text between them stays
    ["<img src=x onerror=alert(1)>after", "after"],
    ["<script>alert(1)</script>", "alert(1)"],
    ["<scr<script>ipt>alert(1)</scr<script>ipt>", "ipt>alert(1)ipt>"],
    ["<svg/onload=alert(1)>", ""],
    ["<a href='javascript:alert(1)'>link</a>", "link"],
    ["<iframe srcdoc='<script>x</script>'></iframe>", "x'>"],
    ["<physicalDamage>40</physicalDamage>", "40"],
    // unclosed tags become text
    ["hello <b", "hello &lt;b"],
    ["<img src=x onerror=alert(1)", "&lt;img src=x onerror=alert(1)"],
    ["a <b <c", "a &lt;b &lt;c"],
    // colours
    ["<font color='#ff0000'>red</font>", '<font color="#ff0000">red</font>'],
    ['<font color="#abc">c</font>', '<font color="#abc">c</font>'],
    ["<font color=red>r</font>", '<font color="red">r</font>'],
    ["<font color = 'Gold'>g</font>", '<font color="Gold">g</font>'],
    ["<font color='rgb(1,2,3)'>x</font>", "<font>x</font>"],
    ["<font COLOR='#ff0000'>x</font>", "<font>x</font>"],
    ["<font color='#ff0000\" onmouseover=alert(1)'>x", "<font>x"],
    ["<font color=#ff0000onmouseover=alert(1)>x", "<font>x"],
    ["<font color='#12'>x", "<font>x"],
    ["<font color='#123456789'>x", "<font>x"],
    ["<font face='x' color=\"#00ff00\">x", '<font color="#00ff00">x'],
    ["<font>x</font>", "<font>x</font>"],
  ])("%j becomes %j", (input, output) => {
    expect(sanitizeMarkup(input)).toBe(output);
    expect(sanitizeRichText(input)).toBe(output);
  });

  it("turns the item tags into spans of the table's classes, and only those", () => {
    const translate = ITEM_MARKUP_CLASSES;
    expect(sanitizeMarkup("<physicalDamage>40</physicalDamage>", { translate })).toBe(
      '<span class="item-physicaldamage">40</span>',
    );
    expect(sanitizeMarkup("<OnHit>x</OnHit><scaleAP>y</scaleAP>", { translate })).toBe(
      '<span class="item-onhit">x</span><span class="item-scaleap">y</span>',
    );
    expect(sanitizeMarkup("<constructor>x</constructor><toString>y", { translate })).toBe("xy");
  });

  it("has a class for each of the 18 item tags", () => {
    expect(Object.keys(ITEM_MARKUP_CLASSES)).toHaveLength(18);
    expect(ITEM_MARKUP_CLASSES["keywordmajor"]).toBe("item-keywordmajor");
  });

  it("never lets an element other than the allowed ones through", () => {
    const hostile = [
      "<img src=x onerror=alert(1)>",
      "<script>alert(1)</script>",
      "<scr<script>ipt>alert(1)</script>",
      "<<script>script>alert(1)<</script>/script>",
      "<svg><g/onload=alert(1)></svg>",
      "<math><mi xlink:href=javascript:alert(1)>x",
      "<style>*{}</style>",
      "<object data=x>",
      '<div title="<img src=x onerror=alert(1)>">',
    ].join("");
    const container = document.createElement("div");
    container.innerHTML = sanitizeMarkup(hostile, { translate: ITEM_MARKUP_CLASSES });
    const names = [...container.querySelectorAll("*")].map((element) => element.tagName.toLowerCase());
    expect(names.filter((name) => !["b", "i", "em", "strong", "u", "br", "li", "ul", "ol", "p", "span", "font"].includes(name))).toStrictEqual([]);
    expect([...container.querySelectorAll("*")].flatMap((element) => element.getAttributeNames())).toStrictEqual([]);
  });
});

describe("safeFontColor", () => {
  it.each([
    ["font color='#fff'", "#fff"],
    ["font color=red", "red"],
    ["font color=\"abcdefghijklmnopqrst\"", "abcdefghijklmnopqrst"],
    ["font color=\"abcdefghijklmnopqrstu\"", undefined],
    ["font color=", undefined],
    ["font", undefined],
  ])("%j gives %j", (tag, color) => {
    expect(safeFontColor(tag)).toBe(color);
  });
});
