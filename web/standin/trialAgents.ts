// The built-in agents a hosted backend lists, for a local trial of the program against the
// stand-in (tests seed the agents they need themselves).
const EFFORTS = ['low', 'medium', 'high'];

export const TRIAL_AGENTS = [
  {
    id: 'tavelo',
    name: { 'zh-CN': '报价', en: 'Quotations' },
    summary: { 'zh-CN': '根据图纸与资料核算成本，给出报价单与成本核算。', en: 'Prices drawings and documents into a quotation and a cost breakdown.' },
    input_extensions: ['.dxf', '.step', '.stp', '.pdf', '.xlsx', '.xls', '.csv', '.zip', '.7z', '.rar'],
    inputs_optional: false,
  },
  {
    id: 'fennick',
    name: { 'zh-CN': '建模与图纸检查', en: 'Models and drawing checks' },
    summary: { 'zh-CN': '由图纸建立三维模型，并检查图纸。', en: 'Builds 3D models from drawings and checks the drawings.' },
    input_extensions: ['.dxf', '.pdf', '.step', '.stp', '.png', '.jpg', '.jpeg', '.zip'],
    inputs_optional: false,
  },
  {
    id: 'tobin',
    name: { 'zh-CN': '钣金工艺包', en: 'Sheet-metal pack' },
    summary: { 'zh-CN': '零件清单、展开图、下料单、工艺卡与审图意见。', en: 'Parts list, flat patterns, cut list, process cards and review notes.' },
    input_extensions: ['.dxf', '.step', '.stp', '.zip'],
    inputs_optional: false,
  },
  {
    id: 'data-import',
    name: { 'zh-CN': '数据导入', en: 'Data import' },
    summary: { 'zh-CN': '把价格表等资料整理成定价库的建议。', en: 'Turns price lists and the like into suggestions for the pricing library.' },
    input_extensions: ['.xlsx', '.xls', '.csv', '.pdf', '.docx', '.txt', '.md'],
    inputs_optional: true,
  },
].map((agent, index) => ({ ...agent, enabled: true, sort_order: index + 1, default_effort: 'medium', efforts: EFFORTS }));
