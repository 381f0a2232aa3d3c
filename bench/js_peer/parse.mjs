// Parses an M3U list with a JavaScript playlist parser in this process, warm: the file is read
// and decoded once, a few untimed parses let the engine compile the parser's hot paths, then
// every timed parse runs on the same text. Prints one line of figures: entries, the fastest and
// the median parse in milliseconds of wall time, the fastest in processor time (the whole
// process: the engine collects garbage on helper threads too), and the wall times again with
// decoding the file's bytes counted in. On a busy machine compare processor times.
//
//   node parse.mjs LIST [timed parses] [parser]
//
// parser: "iptv-playlist" (the default) or "iptv-playlist-parser" / "m3u-parser-generator",
// when those are installed beside it (for picking the fastest).
import { readFileSync } from 'node:fs';
import { performance } from 'node:perf_hooks';

const [path, roundsArg, which = 'iptv-playlist'] = process.argv.slice(2);
if (!path) {
    console.error('usage: node parse.mjs LIST [timed parses] [parser]');
    process.exit(2);
}
const rounds = Math.max(1, Number(roundsArg ?? 10));

async function parserOf(name) {
    switch (name) {
    case 'iptv-playlist': {
        const { parseM3U } = await import('@iptv/playlist');
        return (text) => parseM3U(text).channels.length;
    }
    case 'iptv-playlist-parser': {
        const { default: parser } = await import('iptv-playlist-parser');
        return (text) => parser.parse(text).items.length;
    }
    case 'm3u-parser-generator': {
        const { M3uParser } = await import('m3u-parser-generator');
        const parser = new M3uParser();
        return (text) => parser.parse(text).medias.length;
    }
    default:
        throw new Error(`unknown parser ${name}`);
    }
}

function figures(times) {
    const sorted = [...times].sort((a, b) => a - b);
    return { min: sorted[0], median: sorted[Math.floor((sorted.length - 1) / 2)] };
}

const parse = await parserOf(which);
const bytes = readFileSync(path);
const text = bytes.toString('utf8');

let entries = 0;
for (let i = 0; i < 3; ++i) entries = parse(text);

const parseTimes = [];
const parseCpuTimes = [];
const withDecodeTimes = [];
for (let i = 0; i < rounds; ++i) {
    let start = performance.now();
    const cpuStart = process.cpuUsage();
    entries = parse(text);
    const cpu = process.cpuUsage(cpuStart);
    parseTimes.push(performance.now() - start);
    parseCpuTimes.push((cpu.user + cpu.system) / 1000);
    start = performance.now();
    entries = parse(bytes.toString('utf8'));
    withDecodeTimes.push(performance.now() - start);
}
const p = figures(parseTimes);
const c = figures(parseCpuTimes);
const d = figures(withDecodeTimes);
console.log(`${which} entries=${entries} parse_min_ms=${p.min.toFixed(1)} parse_median_ms=${p.median.toFixed(1)} ` +
            `parse_min_cpu_ms=${c.min.toFixed(1)} ` +
            `with_decode_min_ms=${d.min.toFixed(1)} with_decode_median_ms=${d.median.toFixed(1)}`);
